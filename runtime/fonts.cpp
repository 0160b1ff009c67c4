#include "runtime/fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>
#include <fontconfig/fontconfig.h>

namespace runtime {

namespace {

struct Substitution {
    const char* requested;
    QStringList installed;
};

const QList<Substitution>& Substitutions()
{
    // Noto's UI faces have the short line heights that fit the small fixed boxes.
    static const QList<Substitution> table = {
        {"MS Sans Serif", {"Noto Sans Arabic UI", "DejaVu Sans"}},
        {"Windows UI", {"Noto Sans Arabic UI", "DejaVu Sans"}},
        {"Arial", {"Noto Sans Arabic UI", "Liberation Sans", "DejaVu Sans"}},
        {"Traditional Arabic", {"Amiri", "Noto Naskh Arabic UI"}},
        // Kufi's tall line and wide letters overflow the small boxes this face is asked for in.
        {"Medina Lt BT", {"Noto Naskh Arabic UI", "Noto Kufi Arabic", "Noto Sans Arabic UI"}},
    };
    return table;
}

bool Installed(const QString& family)
{
    // Not QFontDatabase::hasFamily: it first resolves the name as a fontconfig alias, which costs
    // start-up several milliseconds; nor the list of every family, which costs it memory. The
    // names asked about here are faces' own names, and a family has styles once it is installed.
    return !QFontDatabase::styles(family).isEmpty();
}

QString InstalledFamily(const QString& requested)
{
    static QHash<QString, QString> resolved;
    const auto known = resolved.constFind(requested);
    if (known != resolved.cend()) return *known;
    QString family = requested;
    for (const Substitution& s : Substitutions()) {
        if (requested != QLatin1String(s.requested)) continue;
        for (const QString& candidate : s.installed)
            if (Installed(candidate)) {
                family = candidate;
                break;
            }
    }
    resolved.insert(requested, family);
    return family;
}

// Noto's Arabic UI face is drawn to Noto Sans's line metrics, so a caption in either face
// stands on the same baseline. What the Arabic face lacks in an Arabic text Qt looks for among
// fontconfig's fallbacks for Arabic, of which the first is DejaVu Sans: the sans face preferred,
// and one that draws Arabic.
struct Companion {
    const char* face;
    const char* latin;
    const char* arabic;
};
constexpr Companion kCompanions[] = {{"Noto Sans Arabic UI", "Noto Sans", "DejaVu Sans"}};

// Whether a font's family name is the name, as fontconfig compares them in listing, for a name
// of ASCII letters: letter by letter while the font's name is ASCII, which settles most names
// at their first letters, and by fontconfig's own folding past that.
bool SameName(const FcChar8* own, const FcChar8* name)
{
    for (const FcChar8 *a = own, *b = name;; ++a, ++b) {
        if (*a >= 0x80) return FcStrCmpIgnoreCase(own, name) == 0;
        auto lower = [](FcChar8 c) { return c >= 'A' && c <= 'Z' ? FcChar8(c - 'A' + 'a') : c; };
        if (lower(*a) != lower(*b)) return false;
        if (!*a) return true;
    }
}

// The character sets the installed fonts of each of the families draw, one for the styles that
// draw alike, as fontconfig's cache holds them, found in one pass over the installed fonts:
// listing each family by itself costs a pass of its own, and the families paired here are asked
// about together. A font is one of a family as fontconfig lists it: one of its family names is
// the name, case aside.
const std::vector<FcCharSet*>& StyleCoverage(const QString& family)
{
    static QHash<QString, std::vector<FcCharSet*>> known;
    const auto found = known.constFind(family);
    if (found != known.cend()) return *found;
    std::vector<QByteArray> names{family.toUtf8()};
    for (const Companion& c : kCompanions)
        if (family == QLatin1String(c.face) || family == QLatin1String(c.latin) || family == QLatin1String(c.arabic))
            for (const char* name : {c.face, c.latin, c.arabic})
                if (!known.contains(QString::fromLatin1(name)) && names.front() != name) names.emplace_back(name);
    std::vector<std::vector<FcCharSet*>> sets(names.size());
    std::vector<bool> of(names.size());  // which of the names a font bears
    if (FcConfig* config = FcConfigReference(nullptr)) {
        for (const FcSetName which : {FcSetSystem, FcSetApplication}) {
            FcFontSet* fonts = FcConfigGetFonts(config, which);
            for (int f = 0; fonts && f < fonts->nfont; ++f) {
                FcPattern* font = fonts->fonts[f];
                FcPatternIter names_of;  // the font's family names, its object looked up once
                if (!FcPatternFindIter(font, &names_of, FC_FAMILY)) continue;
                std::fill(of.begin(), of.end(), false);
                const int count = FcPatternIterValueCount(font, &names_of);
                for (int k = 0; k < count; ++k) {
                    FcValue own;
                    if (FcPatternIterGetValue(font, &names_of, k, &own, nullptr) != FcResultMatch ||
                        own.type != FcTypeString)
                        continue;
                    for (size_t n = 0; n < names.size(); ++n)
                        of[n] = of[n] || SameName(own.u.s, reinterpret_cast<const FcChar8*>(names[n].constData()));
                }
                if (std::none_of(of.begin(), of.end(), [](bool b) { return b; })) continue;
                FcCharSet* drawn = nullptr;
                if (FcPatternGetCharSet(font, FC_CHARSET, 0, &drawn) != FcResultMatch) continue;
                // One set for styles that draw the same, as fontconfig lists them: no set is
                // then made of equal ones, whose parts the leak checker could not follow.
                for (size_t n = 0; n < names.size(); ++n)
                    if (of[n] && std::none_of(sets[n].begin(), sets[n].end(),
                                              [drawn](const FcCharSet* set) { return FcCharSetEqual(set, drawn); }))
                        sets[n].push_back(FcCharSetCopy(drawn));
            }
        }
        FcConfigDestroy(config);
    }
    for (size_t n = 1; n < names.size(); ++n) known.insert(QString::fromUtf8(names[n]), std::move(sets[n]));
    return *known.insert(family, std::move(sets.front()));
}

// The characters every style of an installed family draws (every = false: that any style draws).
const FcCharSet* Coverage(const QString& family, bool every)
{
    static QHash<QPair<QString, bool>, FcCharSet*> known;
    const auto found = known.constFind({family, every});
    if (found != known.cend()) return *found;
    FcCharSet* coverage = nullptr;
    for (FcCharSet* drawn : StyleCoverage(family)) {
        FcCharSet* merged = !coverage ? FcCharSetCopy(drawn)
                            : every   ? FcCharSetIntersect(coverage, drawn)
                                      : FcCharSetUnion(coverage, drawn);
        if (coverage) FcCharSetDestroy(coverage);
        coverage = merged;
    }
    known.insert({family, every}, coverage);
    return coverage;
}

// How many of the family's sets draw the character, of how many.
std::pair<size_t, size_t> StylesDrawing(const QString& family, char32_t ch)
{
    const std::vector<FcCharSet*>& styles = StyleCoverage(family);
    const auto drawing = size_t(
        std::count_if(styles.begin(), styles.end(), [ch](const FcCharSet* set) { return FcCharSetHasChar(set, ch); }));
    return {drawing, styles.size()};
}

}  // namespace

QStringList RequestedFontFamilies()
{
    QStringList names;
    for (const Substitution& s : Substitutions()) names << QString::fromLatin1(s.requested);
    return names;
}

void InstallFontSubstitutions()
{
    for (const Substitution& s : Substitutions()) {
        const QString requested = QString::fromLatin1(s.requested);
        if (QFont::substitutes(requested) != s.installed) {
            QFont::removeSubstitutions(requested);
            QFont::insertSubstitutions(requested, s.installed);
        }
    }
}

QFont LayoutFont(const char* family, double points, bool bold)
{
    // The installed face itself, not the requested name: a name Qt has to substitute makes it
    // ask fontconfig for a whole fallback list up front, which start-up need not pay for. The
    // fallback is still found, when a character calls for it.
    QFont font(InstalledFamily(QString::fromLatin1(family)));
    // Pixels at 96 dpi, as the layouts were drawn; high-DPI scaling enlarges them with the rest.
    font.setPixelSize(int(std::lround(points * 96.0 / 72.0)));
    font.setBold(bold);
    return font;
}

QFont FaceFor(const QFont& font, const QString& text)
{
    const QString family = font.family();
    for (const Companion& c : kCompanions) {
        if (family != QLatin1String(c.face)) continue;
        // Most captions are Arabic: the face draws them, and there is nothing to look up.
        const std::u32string letters = text.toStdU32String();
        if (std::any_of(letters.begin(), letters.end(),
                        [](char32_t ch) { return QChar::script(ch) == QChar::Script_Arabic; }) ||
            std::all_of(letters.begin(), letters.end(), [](char32_t ch) { return QChar::isSpace(ch); }))
            return font;
        const FcCharSet* own = Coverage(family, false);
        const FcCharSet* latin = Coverage(QString::fromLatin1(c.latin), true);
        if (!own || !latin) return font;
        for (const char32_t ch : letters)
            if (!QChar::isSpace(ch) && (FcCharSetHasChar(own, ch) || !FcCharSetHasChar(latin, ch))) return font;
        QFont companion = font;
        companion.setFamily(QString::fromLatin1(c.latin));
        return companion;
    }
    return font;
}

QList<QTextLayout::FormatRange> FallbackRanges(const QFont& face, const QString& text)
{
    QList<QTextLayout::FormatRange> ranges;
    const QString family = face.family();
    for (const Companion& c : kCompanions) {
        if (family != QLatin1String(c.face) || face.families().size() > 1) continue;
        // Qt shapes an Arabic text with nothing but signs besides as Arabic whole, and looks
        // for what the face lacks among the fallbacks for Arabic.
        bool arabic = false;
        bool signs = false;
        for (const QChar ch : text) {
            if (ch.isSurrogate()) return {};
            if (ch.script() == QChar::Script_Arabic)
                arabic = true;
            else if (ch.script() > QChar::Script_Common)
                return {};
            else if (!ch.isSpace())
                signs = true;
        }
        // Most captions are Arabic words and spaces: nothing to look up.
        if (!arabic || !signs) return {};
        QTextCharFormat format;
        QFont drawn = face;
        drawn.setFamily(QString::fromLatin1(c.arabic));
        drawn.setStyleStrategy(QFont::StyleStrategy(face.styleStrategy() | QFont::NoFontMerging));
        format.setFont(drawn);
        for (int i = 0; i < text.size(); ++i) {
            const char32_t ch = text[i].unicode();
            const auto [own, styles] = StylesDrawing(family, ch);
            if (styles == 0) return {};
            if (own == styles) continue;
            // Drawn by some styles of the face and not others: which face draws it is not sure.
            const auto [fallback, fallbackStyles] = StylesDrawing(QString::fromLatin1(c.arabic), ch);
            if (own > 0 || fallbackStyles == 0 || fallback != fallbackStyles) return {};
            if (!ranges.isEmpty() && ranges.last().start + ranges.last().length == i)
                ++ranges.last().length;
            else
                ranges.append({i, 1, format});
        }
    }
    return ranges;
}

}  // namespace runtime

namespace {

// The installed fonts of a configuration by the file they come from, in their order: built once,
// as the system's fonts do not change while the configuration lives, and held with a reference
// to it, so that a configuration built anew is never taken for this one.
struct FilesOfFonts {
    FilesOfFonts() = default;
    FilesOfFonts(const FilesOfFonts&) = delete;
    FilesOfFonts& operator=(const FilesOfFonts&) = delete;
    ~FilesOfFonts() { Forget(); }
    void Forget()
    {
        if (config) FcConfigDestroy(config);
        config = nullptr;
        fonts = nullptr;
        count = 0;
        byFile.clear();
        unnamed.clear();
    }
    FcConfig* config = nullptr;
    FcFontSet* fonts = nullptr;
    int count = 0;
    std::unordered_map<std::string, std::vector<int>> byFile;  // the fonts naming each file
    std::vector<int> unnamed;                                  // the fonts naming none
};

// The fonts of the set that name the file and no other, or name none, in the set's order;
// whether any names it.
bool FontsOfFile(FcFontSet* set, const char* file, std::vector<FcPattern*>& candidates)
{
    bool named = false;
    for (int f = 0; set && f < set->nfont; ++f) {
        FcPattern* font = set->fonts[f];
        FcChar8* own = nullptr;
        int k = 0;
        bool same = false;
        for (; !same && FcPatternGetString(font, FC_FILE, k, &own) == FcResultMatch; ++k)
            same = std::strcmp(reinterpret_cast<const char*>(own), file) == 0;
        named = named || same;
        if (same || k == 0) candidates.push_back(font);
    }
    return named;
}

}  // namespace

// Qt 6.4 reads a face's rendering settings by asking fontconfig for the best match of a pattern
// that names the face's own file; fontconfig scores every installed font for it, the largest
// cost of loading a face at start-up. The file outranks every other property in that scoring,
// so the winner is among the fonts of that file (and those that name none): matching among
// them alone, in their order, gives the same font, the same scores and the same settings.
extern "C" FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result)
{
    config = FcConfigReference(config);
    if (!config) {
        *result = FcResultNoMatch;
        return nullptr;
    }
    FcFontSet* sets[2];
    int count = 0;
    for (const FcSetName name : {FcSetSystem, FcSetApplication})
        if (FcFontSet* set = FcConfigGetFonts(config, name)) sets[count++] = set;

    FcChar8* file = nullptr;
    FcChar8* second = nullptr;
    std::vector<FcPattern*> candidates;
    bool named = false;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(pattern, FC_FILE, 1, &second) != FcResultMatch) {
        const auto* path = reinterpret_cast<const char*>(file);
        // Every face Qt loads asks once: the system's fonts are looked up by their file, and the
        // application's few are read through.
        FcFontSet* system = FcConfigGetFonts(config, FcSetSystem);
        {
            static std::mutex guard;
            static FilesOfFonts files;
            const std::lock_guard<std::mutex> hold(guard);
            if (files.config != config || files.fonts != system || (system && files.count != system->nfont)) {
                files.Forget();
                files.config = FcConfigReference(config);
                files.fonts = system;
                files.count = system ? system->nfont : 0;
                for (int f = 0; f < files.count; ++f) {
                    FcChar8* own = nullptr;
                    int k = 0;
                    for (; FcPatternGetString(system->fonts[f], FC_FILE, k, &own) == FcResultMatch; ++k)
                        files.byFile[reinterpret_cast<const char*>(own)].push_back(f);
                    if (k == 0) files.unnamed.push_back(f);
                }
            }
            const auto found = files.byFile.find(path);
            const std::vector<int> none;
            const std::vector<int>& same = found != files.byFile.end() ? found->second : none;
            named = !same.empty();
            // In the set's order, as reading it through would give them; a font naming the file
            // twice is one font.
            std::vector<int> order;
            std::merge(same.begin(), same.end(), files.unnamed.begin(), files.unnamed.end(), std::back_inserter(order));
            order.erase(std::unique(order.begin(), order.end()), order.end());
            for (const int f : order) candidates.push_back(system->fonts[f]);
        }
        named = FontsOfFile(FcConfigGetFonts(config, FcSetApplication), path, candidates) || named;
    }
    FcPattern* match = nullptr;
    if (named) {
        FcFontSet few{int(candidates.size()), int(candidates.size()), candidates.data()};
        FcFontSet* only = &few;
        match = FcFontSetMatch(config, &only, 1, pattern, result);
    } else {
        match = FcFontSetMatch(config, sets, count, pattern, result);
    }
    FcConfigDestroy(config);
    return match;
}
