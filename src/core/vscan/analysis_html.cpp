/*
 * Reads an analysis page and a results-table fragment through the Gumbo HTML5 parser. Each input
 * is first screened by a cheap scan of its tags, and a refused page yields an empty result. The
 * parse tree is owned by a Document that frees it with the options it was parsed with. It is
 * walked with explicit stacks, in document order, to find elements by id or tag and to gather
 * their text.
 */
#include "core/vscan/analysis_html.h"

#include "core/vscan/api_report.h"

#include <gumbo.h>

#include <cctype>
#include <memory>
#include <vector>

namespace bc::vscan {

namespace {

struct OutputDeleter
{
    void operator()(GumboOutput *output) const
    {
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
};
using Document = std::unique_ptr<GumboOutput, OutputDeleter>;

// An HTML parser spends time and memory that grow with the square of the nesting of
// elements (and of unclosed formatting tags); a page nested this deep is no analysis
// page, so it is refused before parsing.
constexpr int kMaxNesting = 1500;
// A second cap, on the count of non-void start tags, however flat they are.
constexpr int kMaxStartTags = 50000;

bool isVoidElement(const QByteArray &name)
{
    static const QByteArrayList names{"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                      "input", "link", "meta", "param", "source", "track", "wbr"};
    return names.contains(name);
}

// Counts tags without parsing. A '<' followed by a letter opens an element named by the letters
// and digits after it, and "</" closes one, never going below zero. Void elements such as br and
// img do not count. "<div><br><p>" reaches depth 2 with 2 starts, and a '<' followed by anything
// else is ignored.
bool plausiblyNested(const QByteArray &html)
{
    int depth = 0;
    int starts = 0;
    const qsizetype n = html.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (html[i] != '<')
            continue;
        if (html[i + 1] == '/') {
            depth = std::max(0, depth - 1);
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(html[i + 1])))
            continue;
        qsizetype end = i + 1;
        while (end < n && std::isalnum(static_cast<unsigned char>(html[end])))
            ++end;
        if (isVoidElement(html.mid(i + 1, end - i - 1).toLower()))
            continue;
        if (++depth > kMaxNesting || ++starts > kMaxStartTags)
            return false;
    }
    return true;
}

Document parse(const QByteArray &html)
{
    if (!plausiblyNested(html))
        return nullptr;
    return Document(
        gumbo_parse_with_options(&kGumboDefaultOptions, html.constData(), size_t(html.size())));
}

QString attribute(const GumboNode *node, const char *name)
{
    if (node->type != GUMBO_NODE_ELEMENT)
        return {};
    const GumboAttribute *a = gumbo_get_attribute(&node->v.element.attributes, name);
    return a ? QString::fromUtf8(a->value) : QString();
}

// Every element below `root` in document order. Walked with an own stack: a hostile
// page may nest deeper than a thread's stack allows recursion.
template <typename Visit> void forEachElement(const GumboNode *root, Visit visit)
{
    // Children are pushed last to first, so the first child is popped next and the walk runs in
    // document order; visit returning false ends the whole walk, not just that subtree.
    std::vector<const GumboNode *> stack{root};
    while (!stack.empty()) {
        const GumboNode *node = stack.back();
        stack.pop_back();
        // Text, comment and other node kinds are neither visited nor descended into.
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT)
            continue;
        if (node->type == GUMBO_NODE_ELEMENT && !visit(node))
            return;
        const GumboVector &children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children
                                                                        : node->v.element.children;
        for (unsigned i = children.length; i > 0; --i)
            stack.push_back(static_cast<const GumboNode *>(children.data[i - 1]));
    }
}

QString innerText(const GumboNode *root)
{
    QByteArray text;
    std::vector<const GumboNode *> stack{root};
    while (!stack.empty()) {
        const GumboNode *node = stack.back();
        stack.pop_back();
        // Text, whitespace and CDATA are joined raw in document order, and comments add nothing.
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
            node->type == GUMBO_NODE_CDATA) {
            text += node->v.text.text;
            continue;
        }
        if (node->type != GUMBO_NODE_ELEMENT)
            continue;
        const GumboVector &children = node->v.element.children;
        for (unsigned i = children.length; i > 0; --i)
            stack.push_back(static_cast<const GumboNode *>(children.data[i - 1]));
    }
    return QString::fromUtf8(text);
}

QList<const GumboNode *> descendants(const GumboNode *root, GumboTag tag)
{
    QList<const GumboNode *> found;
    forEachElement(root, [&](const GumboNode *node) {
        // The root itself is left out, but matches at any depth below it are included, nested
        // tables too.
        if (node != root && node->v.element.tag == tag)
            found.append(node);
        return true;
    });
    return found;
}

} // namespace

AnalysisPage readAnalysisPage(const QByteArray &html)
{
    AnalysisPage page;
    const Document doc = parse(html);
    if (!doc)
        return page;
    // Every element is checked; when an id occurs twice, the later element in document order wins.
    forEachElement(doc->document, [&](const GumboNode *node) {
        const QString id = attribute(node, "id");
        if (id == u"btn-file-reanalyse") {
            page.reanalyseHref = attribute(node, "href");
        } else if (id == u"btn-file-view-last-analysis") {
            page.lastAnalysisHref = attribute(node, "href");
        } else if (id == u"detection-ratio") {
            page.hasDetectionRatio = true;
            page.detectionRatio = innerText(node);
        } else if (id == u"last-analysis-date") {
            page.lastAnalysisDate = innerText(node);
        }
        return true;
    });
    return page;
}

QList<EngineResult> readResultsTable(const QByteArray &fragment)
{
    QByteArray html = fragment;
    html.replace('\n', QByteArray());
    // Table rows outside a table are dropped by an HTML parser; give them one.
    if (!html.contains("<table") && !html.contains("<TABLE"))
        html = "<table>" + html + "</table>";
    QList<EngineResult> engines;
    const Document doc = parse(html);
    if (!doc)
        return engines;
    const GumboNode *body = nullptr;
    // Finds the first tbody in document order; an HTML5 parser adds one around rows inside a table
    // that has none.
    forEachElement(doc->document, [&](const GumboNode *node) {
        if (node->v.element.tag != GUMBO_TAG_TBODY)
            return true;
        body = node;
        return false;
    });
    if (!body)
        return engines;
    for (const GumboNode *row : descendants(body, GUMBO_TAG_TR)) {
        const QList<const GumboNode *> cells = descendants(row, GUMBO_TAG_TD);
        // The loop ends, rather than skipping, at the first row that has no td cells or only blank
        // text, and once kMaxEngines rows are kept.
        if (cells.isEmpty() || innerText(row).trimmed().isEmpty() || engines.size() >= kMaxEngines)
            break;
        EngineResult e;
        e.version = QStringLiteral("Last version");
        e.name = innerText(cells[0]).trimmed();
        // Only this exact class, after trimming, marks a detection; any other class leaves result
        // empty and detected false.
        if (cells.size() > 1 && attribute(cells[1], "class").trimmed() == u"ltr text-red")
            e.result = innerText(cells[1]).trimmed();
        e.detected = !e.result.isEmpty();
        if (cells.size() > 2) {
            const QString d = innerText(cells[2]).trimmed();
            // Reorders a compact year-month-day date: "20240131" gives "31" + "." + "01" + "." +
            // "2024"; a shorter text yields shorter or empty parts around the dots.
            e.update = d.mid(6, 2) + u'.' + d.mid(4, 2) + u'.' + d.mid(0, 4);
        }
        engines.append(e);
    }
    return engines;
}

} // namespace bc::vscan
