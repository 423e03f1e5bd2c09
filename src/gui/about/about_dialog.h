#pragma once

#include <QDialog>

class QLabel;

namespace bc {

// The About box: the product, its version and the maker's site, which opens in the
// browser when clicked. Escape closes it.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *parent = nullptr);

    QLabel *imgAbout = nullptr;
    QLabel *lblProduct = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *lblProductName = nullptr;
    QLabel *lblVersionCaption = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblLink = nullptr;
    QLabel *lblNote = nullptr;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateStrings(bool russianSite);
    void placeVersionLine();
};

} // namespace bc
