/*
 * Three built-in colour schemes. Each switches the application to the Fusion style with a palette
 * built from the scheme. The style name and palette in force at the first applySkin call are kept
 * once. Any name that matches no scheme restores them and clears the active name.
 */
#include "gui/app/skins.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace bc {

namespace {

// Each scheme gives eight colours. The text colour also serves for window, button and tooltip
// text, and a lighter shade of it serves for placeholders.
struct Skin
{
    const char *name;
    QColor window, base, alternate, text, button, highlight, highlightedText, tooltip;
};

const Skin kSkins[] = {
    {"Daylight", QColor(0xf4, 0xf6, 0xf8), Qt::white, QColor(0xee, 0xf2, 0xf6),
     QColor(0x1d, 0x26, 0x30), QColor(0xe6, 0xeb, 0xf0), QColor(0x2f, 0x6f, 0xb3), Qt::white,
     QColor(0xff, 0xf8, 0xd6)},
    {"Midnight", QColor(0x23, 0x26, 0x2b), QColor(0x1b, 0x1d, 0x21), QColor(0x27, 0x2a, 0x30),
     QColor(0xe3, 0xe6, 0xea), QColor(0x31, 0x35, 0x3b), QColor(0x3d, 0x8b, 0xd9), Qt::white,
     QColor(0x3a, 0x3f, 0x46)},
    {"Graphite", QColor(0xd9, 0xdb, 0xde), QColor(0xf2, 0xf2, 0xf2), QColor(0xe7, 0xe8, 0xea),
     QColor(0x20, 0x20, 0x20), QColor(0xc8, 0xcb, 0xcf), QColor(0x5a, 0x67, 0x78), Qt::white,
     QColor(0xf5, 0xf0, 0xdc)},
};

QPalette paletteOf(const Skin &s)
{
    QPalette p;
    p.setColor(QPalette::Window, s.window);
    p.setColor(QPalette::WindowText, s.text);
    p.setColor(QPalette::Base, s.base);
    p.setColor(QPalette::AlternateBase, s.alternate);
    p.setColor(QPalette::Text, s.text);
    p.setColor(QPalette::Button, s.button);
    p.setColor(QPalette::ButtonText, s.text);
    p.setColor(QPalette::Highlight, s.highlight);
    p.setColor(QPalette::HighlightedText, s.highlightedText);
    p.setColor(QPalette::ToolTipBase, s.tooltip);
    p.setColor(QPalette::ToolTipText, s.text);
    // lighter(150) makes the colour 50% brighter, so placeholder text stands apart from entered
    // text.
    p.setColor(QPalette::PlaceholderText, s.text.lighter(150));
    return p;
}

struct PlainLook
{
    QString styleName;
    QPalette palette;
    bool saved = false;
};

QString &activeName()
{
    static QString name;
    return name;
}

// The system look is captured on the first call made while a QApplication exists. applySkin calls
// this before changing anything, so what is kept is the look before any scheme. A call made before
// the application exists saves nothing and tries again next time.
PlainLook &plainLook()
{
    static PlainLook look;
    if (!look.saved && qApp) {
        look.styleName = QApplication::style()->name();
        look.palette = QApplication::palette();
        look.saved = true;
    }
    return look;
}

} // namespace

QStringList builtInSkinNames()
{
    QStringList names;
    for (const Skin &s : kSkins)
        names << QLatin1String(s.name);
    return names;
}

bool applySkin(const QString &name)
{
    PlainLook &plain = plainLook();
    for (const Skin &s : kSkins) {
        if (name == QLatin1String(s.name)) {
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
            QApplication::setPalette(paletteOf(s));
            activeName() = name;
            return true;
        }
    }
    // setStyle replaces the style and polishes every widget again, so it is skipped when the plain
    // style is already in use.
    if (QApplication::style()->name() != plain.styleName)
        QApplication::setStyle(QStyleFactory::create(plain.styleName));
    QApplication::setPalette(plain.palette);
    activeName().clear();
    return false;
}

QString activeSkinName()
{
    return activeName();
}

} // namespace bc
