#include "presentation/screens/toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTranslator>

namespace nimbral {

ToolkitTranslations::ToolkitTranslations(QString directory) : m_directory(std::move(directory)) {}

ToolkitTranslations::~ToolkitTranslations() {
    _remove();
}

QString ToolkitTranslations::defaultDirectory() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool ToolkitTranslations::install(const QLocale &locale) {
    _remove();
    // "qt_<language>" names the catalogues of every module (base, declarative, ...) and loads them with it.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"), m_directory)) return false;
    if (!QCoreApplication::installTranslator(translator.get())) return false;
    m_installed = std::move(translator);
    return true;
}

void ToolkitTranslations::_remove() {
    if (!m_installed) return;
    QCoreApplication::removeTranslator(m_installed.get());
    m_installed.reset();
}

namespace {

// The toolkit's own dialog classes; ours are QML popups and keep the mirroring they are given.
bool isToolkitDialog(const QObject *popup) {
    for (const char *name : {"QQuickFileDialogImpl", "QQuickFolderDialogImpl", "QQuickFontDialogImpl",
                             "QQuickColorDialogImpl", "QQuickMessageDialogImpl"})
        if (popup->inherits(name)) return true;
    return false;
}

} // namespace

ToolkitDialogLocale::ToolkitDialogLocale(QQuickWindow &window, const QLocale &locale, QObject *parent)
    : QObject(parent), m_root(window.contentItem()), m_locale(locale) {
    // The overlay is made with the first popup, as a child of the window's root item.
    if (m_root) _watch(m_root);
    _apply();
}

void ToolkitDialogLocale::setLocale(const QLocale &locale) {
    m_locale = locale;
    _apply();
}

void ToolkitDialogLocale::_watch(QQuickItem *item) {
    if (m_watched.contains(item)) return;
    m_watched.insert(item);
    connect(item, &QQuickItem::childrenChanged, this, &ToolkitDialogLocale::_apply);
    connect(item, &QObject::destroyed, this, [this, item] { m_watched.remove(item); });
}

void ToolkitDialogLocale::_apply() {
    if (!m_root) return;
    for (QQuickItem *layer : m_root->childItems()) {
        _watch(layer);
        // A popup's item is owned by its popup.
        for (QQuickItem *popupItem : layer->childItems()) {
            QObject *popup = popupItem->parent();
            if (!popup || !isToolkitDialog(popup)) continue;
            if (popup->property("locale").value<QLocale>() != m_locale) popup->setProperty("locale", m_locale);
            // Controls mirror by LayoutMirroring alone (no longer by their locale), and the overlay inherits
            // none from the window's content.
            const bool rightToLeft = m_locale.textDirection() == Qt::RightToLeft;
            for (const char *name : {"LayoutMirroring.enabled", "LayoutMirroring.childrenInherit"}) {
                QQmlProperty mirroring(popupItem, QString::fromLatin1(name), qmlContext(popup));
                if (mirroring.read().toBool() != rightToLeft) mirroring.write(rightToLeft);
            }
        }
    }
}

} // namespace nimbral
