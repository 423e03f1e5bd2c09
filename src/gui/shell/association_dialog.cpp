/*
 * Shows the archive file extensions as a checkable list and saves the chosen associations. Rows
 * come from loadAssociationRows; a row whose association was lost gets a maroon marker and turns
 * the heading into a warning. Save passes the rows to saveAssociations and runs the program
 * elevated, with the rows as arguments, when that is needed. It warns when the desktop defaults
 * could not be written and closes accepted in every case, with m_saveFailed recording any failure.
 * The heading's text, colour and position depend on lost associations, on startFirstTime and on
 * the language.
 */
#include "gui/shell/association_dialog.h"

#include "core/settings/strings.h"
#include "core/shell/mimeapps_list.h"
#include "core/util/elevation.h"

#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>

namespace bc {

namespace {

const QColor kMaroon(0x80, 0x00, 0x00);

// The marker of a lost association: a maroon disc with an exclamation mark.
QIcon lostAssociationIcon()
{
    // The icon is 16 by 16 pixels on a transparent background; the disc fills it except for a
    // one-pixel edge.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(kMaroon);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 14, 14);
    painter.setPen(QPen(Qt::white, 2));
    // A white stroke and dot form the exclamation mark.
    painter.drawLine(8, 4, 8, 9);
    painter.drawPoint(8, 12);
    return QIcon(picture);
}

} // namespace

AssociationDialog::AssociationDialog(shell::FileAssociations &associations, QWidget *parent)
    : QDialog(parent), m_associations(associations)
{
    setObjectName(QStringLiteral("Form_RegisterFiles"));
    // The dialog has a fixed size, and each child is placed by absolute geometry.
    setFixedSize(254, 529);

    pnl1 = new QFrame(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setGeometry(8, 0, 241, 66);
    lbl1 = new QLabel(pnl1);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    lv = new QTreeWidget(this);
    lv->setObjectName(QStringLiteral("lv"));
    lv->setGeometry(8, 72, 241, 386);
    lv->setColumnCount(2);
    lv->setRootIsDecorated(false);
    lv->setUniformRowHeights(true);
    lv->setStyleSheet(QStringLiteral("QTreeView::item { border: 1px solid #d0d0d0; }"));
    lv->header()->resizeSection(0, 80);
    lv->header()->resizeSection(1, 125);
    lv->headerItem()->setTextAlignment(1, Qt::AlignCenter);

    btn_all = new QPushButton(this);
    btn_all->setObjectName(QStringLiteral("btn_all"));
    btn_all->setGeometry(8, 464, 241, 25);
    btn_cancel = new QPushButton(this);
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
    btn_cancel->setGeometry(8, 495, 75, 25);
    btn_OK = new QPushButton(this);
    btn_OK->setObjectName(QStringLiteral("btn_OK"));
    btn_OK->setGeometry(174, 495, 75, 25);
    btn_OK->setDefault(true);

    connect(btn_all, &QPushButton::clicked, this, &AssociationDialog::markAll);
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btn_OK, &QPushButton::clicked, this, &AssociationDialog::save);

    updateStrings();
    fillRows();
    layOutHeading();
}

void AssociationDialog::fillRows()
{
    const QIcon marker = lostAssociationIcon();
    for (const shell::AssociationRow &row : shell::loadAssociationRows(m_associations)) {
        auto *item = new QTreeWidgetItem(lv);
        item->setText(0, row.extension);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
        item->setTextAlignment(1, Qt::AlignCenter);
        if (row.lost) {
            item->setIcon(0, marker);
            // One lost row is enough to switch the heading to the warning.
            m_extensionsChanged = true;
        }
    }
    // Fills column 1 for the new rows; the constructor's first updateStrings ran before any row
    // existed.
    updateStrings();
}

void AssociationDialog::startFirstTime()
{
    m_firstStart = true;
    markAll();
    // The warning heading still wins over this one, because layOutHeading tests for lost
    // associations first.
    layOutHeading();
}

void AssociationDialog::markAll()
{
    for (int i = 0; i < lv->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lv->topLevelItem(i);
        item->setCheckState(0, Qt::Checked);
        // Removes the lost markers; the heading's warning state is left as it was.
        item->setIcon(0, QIcon());
    }
}

void AssociationDialog::setChecks(const QString &checks)
{
    // A string that checksFromString rejects for this number of rows leaves every box as it is.
    const auto set = shell::checksFromString(checks, lv->topLevelItemCount());
    if (!set)
        return;
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        lv->topLevelItem(i)->setCheckState(0, set->at(i) ? Qt::Checked : Qt::Unchecked);
}

QList<shell::AssociationRow> AssociationDialog::rows() const
{
    QList<shell::AssociationRow> rows;
    for (int i = 0; i < lv->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lv->topLevelItem(i);
        // The lost flag is always false here; only the extension and the check state are read
        // back.
        rows.append({item->text(0), item->checkState(0) == Qt::Checked, false});
    }
    return rows;
}

QString AssociationDialog::checks() const
{
    QList<bool> checks;
    for (const shell::AssociationRow &row : rows())
        checks << row.checked;
    return shell::checkStringOf(checks);
}

void AssociationDialog::save()
{
    const QList<shell::AssociationRow> chosen = rows();
    const shell::AssociationSave result = shell::saveAssociations(m_associations, chosen);
    if (result.needsElevation) {
        const QStringList args = shell::elevatedSaveArguments(chosen);
        // This records whether the elevated run failed; a desktop failure below sets it
        // regardless.
        m_saveFailed = !runElevated(m_associations.program().executable, args.join(u' '));
    }
    if (!result.desktopSaved) {
        m_saveFailed = true;
        QMessageBox::warning(this, kProgramName,
                             tr("The desktop's default programs could not be saved in %1.")
                                 .arg(shell::userMimeAppsFile()));
    }
    // The dialog closes accepted even after a failure; m_saveFailed tells the outcome.
    accept();
}

void AssociationDialog::updateStrings()
{
    setWindowTitle(tr("File extension manager"));
    btn_OK->setText(tr("Save"));
    btn_cancel->setText(tr("Cancel"));
    btn_all->setText(tr("Mark all"));
    lv->setHeaderLabels({tr("Extension"), tr("Description")});
    lv->setAccessibleName(tr("File types"));
    lv->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    for (int i = 0; i < lv->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lv->topLevelItem(i);
        // For example, the extension "zip" gives "archive  *.ZIP".
        item->setText(1, tr("archive") + QStringLiteral("  *.") + item->text(0).toUpper());
    }
    layOutHeading();
}

void AssociationDialog::layOutHeading()
{
    QFont font = lbl1->font();
    font.setPointSize(9);
    lbl1->setFont(font);
    QPalette palette = lbl1->palette();
    // These are the offsets of the plain heading: at (36, 20) the label is 241 - 72 = 169 wide and
    // 66 - 20 = 46 high inside the panel.
    QPoint at(36, 20);
    QString text;
    if (m_extensionsChanged) {
        palette.setColor(QPalette::WindowText, kMaroon);
        // The warning's four lines get 241 - 36 = 205 by 66 - 6 = 60 pixels.
        at = {18, 6};
        const auto quoted = [](const QString &caption) { return u'"' + caption + u'"'; };
        text = tr("Attention! Some file types\nNow do not open in %1!\nTo fix, click the buttons")
                   .arg(kProgramName) +
               u'\n' + tr("%1 and %2").arg(quoted(btn_all->text()), quoted(btn_OK->text()));
    } else if (m_firstStart) {
        palette.setColor(QPalette::WindowText, Qt::black);
        at = {36, 12};
        text = tr("You can set %1\nas default for archives:").arg(kProgramName);
    } else {
        palette.setColor(QPalette::WindowText, Qt::black);
        text = tr("%1 is default\nprogram for archives:").arg(kProgramName);
    }
    lbl1->setPalette(palette);
    lbl1->setText(text);
    // Centred in the panel from the heading's own left offset, so each text stays inside.
    lbl1->setGeometry(at.x(), at.y(), pnl1->width() - 2 * at.x(), pnl1->height() - at.y());
}

void AssociationDialog::changeEvent(QEvent *event)
{
    // Retranslating also rebuilds the heading, whose warning quotes the translated button
    // captions.
    if (event->type() == QEvent::LanguageChange)
        updateStrings();
    QDialog::changeEvent(event);
}

} // namespace bc
