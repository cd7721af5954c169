#pragma once

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <memory>

class QQuickItem;
class QQuickWindow;
class QTranslator;

namespace nimbral {

// The toolkit's own texts (standard buttons, the file dialogs) and the text direction they declare, from the
// distribution's Qt catalogues. UI thread only; the application object must exist.
class ToolkitTranslations {
public:
    explicit ToolkitTranslations(QString directory = defaultDirectory());
    ~ToolkitTranslations();
    ToolkitTranslations(const ToolkitTranslations &) = delete;
    ToolkitTranslations &operator=(const ToolkitTranslations &) = delete;

    static QString defaultDirectory();

    // Replaces the installed catalogue with the one of `locale`'s language. False, with none installed, when
    // the language has no catalogue (English needs none).
    bool install(const QLocale &locale);

private:
    void _remove();

    QString m_directory;
    std::unique_ptr<QTranslator> m_installed;
};

// Qt Quick draws its own dialogs (the file dialogs without a platform theme) as popups in the window's overlay,
// where no mirroring of ours reaches. Gives each such dialog the interface's locale and, for a right-to-left
// language, layout mirroring as it appears, and every open one a new locale at once. UI thread only.
class ToolkitDialogLocale : public QObject {
public:
    ToolkitDialogLocale(QQuickWindow &window, const QLocale &locale, QObject *parent = nullptr);

    void setLocale(const QLocale &locale);

private:
    void _watch(QQuickItem *item);
    void _apply();

    QPointer<QQuickItem> m_root;
    QSet<QQuickItem *> m_watched;
    QLocale m_locale;
};

} // namespace nimbral
