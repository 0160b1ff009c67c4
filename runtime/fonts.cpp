#include "runtime/fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <cmath>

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

}  // namespace runtime
