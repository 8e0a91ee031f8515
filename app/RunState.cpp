/*
 * Writes the run state as compact JSON with a format number and reads it back, bounding everything
 * it reads. A text over kMaxText, or one that is unparsable, not an object or of another format,
 * gives nothing. Past that, bad parts are replaced rather than refused: overlong or non-string
 * texts become empty, numbers out of range or not numbers take their defaults, and tabs and
 * keywords stop at their limits. Encode and Decode use the same key names, so a field added to one
 * needs adding to the other.
 */
#include "RunState.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int kFormat = 1;

QString Text(const std::string& s) { return QString::fromStdString(s); }

std::string Field(const QJsonObject& o, const char* name)
{
    std::string s = o.value(QLatin1String(name)).toString().toStdString();
    // The size is counted in UTF-8 bytes, and a missing or non-string value already reads as
    // empty.
    if (s.size() > TRunState::kMaxField)
        s.clear(); // a cut could split a character: such a text is dropped
    return s;
}

int Number(const QJsonObject& o, const char* name, int low, int high, int fallback)
{
    const QJsonValue v = o.value(QLatin1String(name));
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    // A value in range is truncated, so 3.7 gives 3. A number sent as a string, or a page of 150,
    // gives the fallback.
    return d >= low && d <= high ? static_cast<int>(d) : fallback;
}

} // namespace

std::string EncodeRunState(const TRunState& state)
{
    QJsonArray tabs;
    for (const TSavedTab& t : state.tabs) {
        QJsonObject o;
        o[QLatin1String("favourites")] = t.favourites;
        o[QLatin1String("keyword")] = Text(t.keyword);
        o[QLatin1String("hasCategory")] = t.hasCategory;
        o[QLatin1String("category")] = Text(t.category);
        o[QLatin1String("cid")] = t.cid;
        o[QLatin1String("startPrice")] = Text(t.startPrice);
        o[QLatin1String("endPrice")] = Text(t.endPrice);
        o[QLatin1String("sort")] = t.sort;
        o[QLatin1String("startCredit")] = t.startCredit;
        o[QLatin1String("endCredit")] = t.endCredit;
        o[QLatin1String("area")] = t.area;
        o[QLatin1String("guarantee")] = t.guarantee;
        o[QLatin1String("view")] = t.view;
        o[QLatin1String("page")] = t.page;
        tabs.append(o);
    }
    QJsonArray keywords;
    for (const std::string& k : state.keywords)
        keywords.append(Text(k));
    QJsonObject root;
    root[QLatin1String("format")] = kFormat;
    root[QLatin1String("tabs")] = tabs;
    root[QLatin1String("keywords")] = keywords;
    root[QLatin1String("notebookPage")] = state.notebookPage;
    return QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString();
}

std::optional<TRunState> DecodeRunState(const std::string& text)
{
    // This is checked before parsing, so an oversized text costs no parse.
    if (text.size() > TRunState::kMaxText)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    // A missing format reads as 0 and is refused too.
    if (root.value(QLatin1String("format")).toInt() != kFormat)
        return std::nullopt;
    TRunState state;
    const QJsonArray tabs = root.value(QLatin1String("tabs")).toArray();
    // Non-object entries are skipped and do not count toward kMaxTabs.
    for (qsizetype i = 0; i < tabs.size() && state.tabs.size() < TRunState::kMaxTabs; ++i) {
        if (!tabs[i].isObject())
            continue;
        const QJsonObject o = tabs[i].toObject();
        TSavedTab t;
        t.favourites = o.value(QLatin1String("favourites")).toBool();
        t.keyword = Field(o, "keyword");
        t.hasCategory = o.value(QLatin1String("hasCategory")).toBool();
        t.category = Field(o, "category");
        t.cid = Number(o, "cid", -1, 2147483647, 0);
        t.startPrice = Field(o, "startPrice");
        t.endPrice = Field(o, "endPrice");
        t.sort = Number(o, "sort", 0, 1000, 0);
        t.startCredit = Number(o, "startCredit", 0, 1000, 0);
        // Each fallback equals TSavedTab's default for that field, such as 19 here, so a missing
        // value reads like a new tab.
        t.endCredit = Number(o, "endCredit", 0, 1000, 19);
        t.area = Number(o, "area", 0, 1000, 0);
        t.guarantee = o.value(QLatin1String("guarantee")).toBool();
        t.view = Number(o, "view", 0, 1, 0);
        t.page = Number(o, "page", 1, 99, 1);
        state.tabs.push_back(std::move(t));
    }
    const QJsonArray keywords = root.value(QLatin1String("keywords")).toArray();
    for (qsizetype i = 0; i < keywords.size() && state.keywords.size() < TRunState::kMaxKeywords; ++i) {
        const std::string k = keywords[i].toString().toStdString();
        // Empty and overlong keywords are dropped and do not use up the limit.
        if (!k.empty() && k.size() <= TRunState::kMaxField)
            state.keywords.push_back(k);
    }
    state.notebookPage = Number(root, "notebookPage", 0, 3, 0);
    return state;
}
