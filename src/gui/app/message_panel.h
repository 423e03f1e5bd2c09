#pragma once

#include <QLabel>

namespace bc {

// The notice shown over the middle of the main window. A notice goes after its time; an
// error stays until the user dismisses it (a click on it, Escape) or does anything else
// in the window. Text wraps inside the window, long words and paths included.
class MessagePanel : public QLabel
{
    Q_OBJECT
public:
    explicit MessagePanel(QWidget *parent);

    void showNotice(const QString &text, int showTimeMs);
    void showError(const QString &text);
    bool isError() const { return m_error; }
    // Sizes the panel for its text and the parent's width and centres it in the parent.
    void place();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showText(const QString &text);
    int textWidthFor(int panelWidth) const;

    QTimer *m_timer = nullptr;
    bool m_error = false;
};

// The height the text needs when wrapped to width, breaking inside words only where a
// word alone is wider than the line.
int wrappedTextHeight(const QString &text, const QFont &font, int width);
// The width the text needs on one line.
int oneLineTextWidth(const QString &text, const QFont &font);

} // namespace bc
