#pragma once

// Helpers for the dialog tests: a scripted Yes/No answer, a translator that marks the
// texts of one context, and a guard that ends a modal loop a failing test would leave open.

#include "common/scripted_questions.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QTranslator>

#include <functional>

namespace bc::test {

class ScriptedQuestion : public ScriptedQuestions
{
public:
    explicit ScriptedQuestion(bool answer) : answer(answer) {}

    bool askYesNo(const QString &caption, const QString &text) override
    {
        ++asked;
        lastCaption = caption;
        lastText = text;
        if (whileAsking)
            whileAsking();
        return answer;
    }

    bool answer;
    int asked = 0;
    QString lastCaption;
    QString lastText;
    std::function<void()> whileAsking; // runs while the question is open
};

// Translates every text of `context` to "[ru]" + the text.
class MarkingTranslator : public QTranslator
{
public:
    explicit MarkingTranslator(const char *context) : m_context(context) {}
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, m_context) != 0 || !sourceText || !*sourceText)
            return {};
        return QStringLiteral("[ru]") + QString::fromUtf8(sourceText);
    }

private:
    const char *m_context;
};

// Closes `dialog` with 99 if it is still open after `ms`; a test then fails on the
// result instead of hanging.
inline void closeLater(QDialog *dialog, int ms = 10000)
{
    QPointer<QDialog> guarded(dialog);
    QTimer::singleShot(ms, [guarded] {
        if (guarded && guarded->isVisible())
            guarded->done(99);
    });
}

} // namespace bc::test
