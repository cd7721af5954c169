/*
 * Builds the texts of the poster size selector for one language. The localized size word goes into
 * a tooltip, the tooltip joins the table's name and short label in a segment, and the segments are
 * packed into a map for the view. Names and short labels come straight from the size table and are
 * not translated here. Nothing is cached, so after a language change the values have to be built
 * again with the new localizations.
 */
#include "presentation/widgets/artwork/poster_size_texts.h"

#include "domain/models/enum_table.h"
#include "l10n/nimbral_localization_build_context.h"

#include <QVariantList>

namespace nimbral {

// The first text given to tr is the English one, the named fields are its translations. The switch
// has no default, which lets the compiler warn when a size is added without a case.
QString localizePosterSizePreset(const AppLocalizations &l10n, CatalogPosterSize size) {
    switch (size) {
    case CatalogPosterSize::small:
        return tr(l10n, QStringLiteral("Small"),
                  {.fr = QStringLiteral("Petite"),
                   .es = QStringLiteral("Pequeño"),
                   .de = QStringLiteral("Klein"),
                   .tr = QStringLiteral("Küçük"),
                   .it = QStringLiteral("Piccola"),
                   .nl = QStringLiteral("Klein"),
                   .pt = QStringLiteral("Pequeno"),
                   .ar = QStringLiteral("صغير")});
    case CatalogPosterSize::medium:
        return tr(l10n, QStringLiteral("Medium"),
                  {.fr = QStringLiteral("Moyenne"),
                   .es = QStringLiteral("Mediano"),
                   .de = QStringLiteral("Mittel"),
                   .tr = QStringLiteral("Orta"),
                   .it = QStringLiteral("Media"),
                   .nl = QStringLiteral("Middel"),
                   .pt = QStringLiteral("Médio"),
                   .ar = QStringLiteral("متوسط")});
    case CatalogPosterSize::large:
        return tr(l10n, QStringLiteral("Large"),
                  {.fr = QStringLiteral("Grande"),
                   .es = QStringLiteral("Grande"),
                   .de = QStringLiteral("Groß"),
                   .tr = QStringLiteral("Büyük"),
                   .it = QStringLiteral("Grande"),
                   .nl = QStringLiteral("Groot"),
                   .pt = QStringLiteral("Grande"),
                   .ar = QStringLiteral("كبير")});
    case CatalogPosterSize::extraLarge:
        return tr(l10n, QStringLiteral("Extra Large"),
                  {.fr = QStringLiteral("Très grande"),
                   .es = QStringLiteral("Extra grande"),
                   .de = QStringLiteral("Extra groß"),
                   .tr = QStringLiteral("Çok Büyük"),
                   .it = QStringLiteral("Molto grande"),
                   .nl = QStringLiteral("Extra groot"),
                   .pt = QStringLiteral("Extra grande"),
                   .ar = QStringLiteral("كبير جدًا")});
    }
    // Reached only by a value that matches no case, since each case returns. It also keeps the
    // function from ending without a return value, which would be undefined behaviour.
    return label(size);
}

QString posterSizeToolTip(const AppLocalizations &l10n, CatalogPosterSize size) {
    const QString heading = tr(l10n, QStringLiteral("Poster Size"),
                               {.fr = QStringLiteral("Taille des affiches"),
                                .es = QStringLiteral("Tamaño del póster"),
                                .de = QStringLiteral("Postergröße"),
                                .tr = QStringLiteral("Afiş Boyutu"),
                                .it = QStringLiteral("Dimensione poster"),
                                .nl = QStringLiteral("Postergrootte"),
                                .pt = QStringLiteral("Tamanho do pôster"),
                                .ar = QStringLiteral("حجم الملصق")});
    // Both halves use the same localizations, so they agree in language: large in French gives
    // "Taille des affiches: Grande".
    return heading + QStringLiteral(": ") + localizePosterSizePreset(l10n, size);
}

std::vector<PosterSizeSegment> posterSizeSegments(const AppLocalizations &l10n) {
    std::vector<PosterSizeSegment> segments;
    // Segment order is the table's order. A size added to the table gets a segment without a
    // change here, but its tooltip uses the fallback label until localizePosterSizePreset has a
    // case for it.
    for (const CatalogPosterSizeEntry &entry : kCatalogPosterSizeTable.entries)
        segments.push_back({toQString(entry.name), toQString(entry.shortLabel), posterSizeToolTip(l10n, entry.value)});
    return segments;
}

QVariantMap posterSizeSelectorValues(const AppLocalizations &l10n, CatalogPosterSize current) {
    QVariantList segments;
    // PosterSizeSegment is a plain struct without a meta-object, so QML could not read its fields;
    // each one becomes a map instead. Its shortLabel goes out under the key "label".
    for (const PosterSizeSegment &segment : posterSizeSegments(l10n))
        segments.append(
            QVariantMap{{"name", segment.name}, {"label", segment.shortLabel}, {"toolTip", segment.toolTip}});
    // The view looks these keys up by string, so a renamed key fails at run time and not when
    // compiling.
    return {{"currentName", toQString(posterSizeMetrics(current).name)},
            {"glyphToolTip", posterSizeToolTip(l10n, current)},
            {"segments", segments}};
}

} // namespace nimbral
