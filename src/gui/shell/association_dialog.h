#pragma once

#include "core/shell/association_choice.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace bc {

// The file extension manager: one checkable row per archive type; Save associates the
// checked types with the program and releases the others. A row the user saved as checked
// that another program has taken since shows the marker picture, and the heading warns.
class AssociationDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AssociationDialog(shell::FileAssociations &associations, QWidget *parent = nullptr);

    // First start: every row checked, and the heading offers the program.
    void startFirstTime();
    // Rows from a check string ("1" checked, "0" not); an empty string changes nothing.
    void setChecks(const QString &checks);
    QString checks() const;
    bool extensionsChanged() const { return m_extensionsChanged; }
    // After Save: a part that could not be saved (elevated copy not started, desktop
    // defaults not written).
    bool saveFailed() const { return m_saveFailed; }

    QFrame *pnl1 = nullptr;
    QLabel *lbl1 = nullptr;
    QTreeWidget *lv = nullptr;
    QPushButton *btn_all = nullptr;
    QPushButton *btn_cancel = nullptr;
    QPushButton *btn_OK = nullptr;

protected:
    void changeEvent(QEvent *event) override;

private:
    void fillRows();
    void markAll();
    void save();
    void updateStrings();
    void layOutHeading();
    QList<shell::AssociationRow> rows() const;

    shell::FileAssociations &m_associations;
    bool m_extensionsChanged = false;
    bool m_firstStart = false;
    bool m_saveFailed = false;
};

} // namespace bc
