#pragma once

#include <QLabel>

namespace bc {

// A one-line label for paths: text() keeps the whole text, which is shown shortened in
// the middle with "…" when it does not fit, and whole in the tooltip.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    void setText(const QString &text);
    // What is painted at the present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
};

} // namespace bc
