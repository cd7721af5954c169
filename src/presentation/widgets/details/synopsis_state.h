#pragma once

#include <QMetaType>
#include <QString>
#include <QtQmlIntegration>
#include <optional>

namespace nimbral {

class AppLocalizations;

// A plot longer than this many UTF-16 units is collapsed to three lines until the user expands it.
inline constexpr int kSynopsisLongThreshold = 180;

struct SynopsisInputs {
    std::optional<QString> text;
    bool isLoading = false;
    std::optional<QString> errorText;
    bool canRetry = false; // the page gave a retry action

    bool operator==(const SynopsisInputs &) const = default;
};

// What the synopsis block shows: the loading row, the plot, or the fallback text; the toggle while the plot
// is long; the retry button while an error exists.
struct SynopsisState {
    Q_GADGET
    QML_VALUE_TYPE(synopsisState)
    Q_PROPERTY(QString heading MEMBER heading CONSTANT)
    Q_PROPERTY(bool loading MEMBER loading CONSTANT)
    Q_PROPERTY(QString loadingText MEMBER loadingText CONSTANT)
    Q_PROPERTY(QString plot MEMBER plot CONSTANT)
    Q_PROPERTY(QString fallback MEMBER fallback CONSTANT)
    Q_PROPERTY(bool isLong MEMBER isLong CONSTANT)
    Q_PROPERTY(int maximumLines MEMBER maximumLines CONSTANT)
    Q_PROPERTY(bool toggleShown MEMBER toggleShown CONSTANT)
    Q_PROPERTY(bool expanded MEMBER expanded CONSTANT)
    Q_PROPERTY(QString toggleLabel MEMBER toggleLabel CONSTANT)
    Q_PROPERTY(bool retryShown MEMBER retryShown CONSTANT)
    Q_PROPERTY(bool retryEnabled MEMBER retryEnabled CONSTANT)
    Q_PROPERTY(QString retryLabel MEMBER retryLabel CONSTANT)

public:
    QString heading;
    bool loading = false;
    QString loadingText; // "" unless loading
    QString plot;        // "" unless a plot shows
    QString fallback;    // "" unless the fallback shows
    bool isLong = false;
    int maximumLines = 0; // 0: every line
    bool toggleShown = false;
    bool expanded = false;
    QString toggleLabel;
    bool retryShown = false;
    bool retryEnabled = false;
    QString retryLabel;

    bool operator==(const SynopsisState &) const = default;
};

SynopsisState synopsisState(const SynopsisInputs &inputs, bool expanded, const AppLocalizations &l10n);

} // namespace nimbral

Q_DECLARE_METATYPE(nimbral::SynopsisState)
