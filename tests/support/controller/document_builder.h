#pragma once

#include "domain/models/playlist_document.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace nimbral::testing {

// Small playlist documents for controller tests. Items keep the order they are added in and their
// position as number (from 1). Without explicit category lists the document gets what ingestion builds:
// live "__all__", "__favorites__" and the groups; movies and series "__all__" and their categories, each
// real category in first-appearance order with its item count.
class DocumentBuilder {
public:
    DocumentBuilder &title(QString value);
    DocumentBuilder &sourceType(PlaylistSourceType value);
    DocumentBuilder &channel(const QString &id, const QString &group, const QString &name = {});
    DocumentBuilder &movie(const QString &id, const QString &category, const QString &name = {},
                           std::optional<QString> rating = std::nullopt, std::optional<QString> year = std::nullopt);
    DocumentBuilder &series(const QString &id, const QString &category, const QString &name = {});
    // Category ids in order; ids starting "__" are virtual.
    DocumentBuilder &liveCategories(const QStringList &ids);
    DocumentBuilder &movieCategories(const QStringList &ids);
    DocumentBuilder &seriesCategories(const QStringList &ids);
    DocumentBuilder &sectionError(ContentSection section, const QString &message);
    DocumentBuilder &detectedXmltvUrl(QString value);
    DocumentBuilder &xtreamAccountInfo(XtreamAccountInfo value);

    PlaylistDocumentPtr build() const;

    // A series made elsewhere (with playlist episodes, say), taken as it is.
    DocumentBuilder &seriesItem(SeriesItemPtr series);
    // A channel made elsewhere (with a logo, say), taken as it is.
    DocumentBuilder &channelItem(ChannelPtr channel);
    // A movie made elsewhere (with a poster, say), taken as it is.
    DocumentBuilder &movieItem(VodItemPtr movie);

private:
    QString m_title = QStringLiteral("Test playlist");
    PlaylistSourceType m_sourceType = PlaylistSourceType::remoteUrl;
    ChannelList m_channels;
    VodItemList m_movies;
    SeriesItemList m_series;
    std::optional<QStringList> m_liveCategories;
    std::optional<QStringList> m_movieCategories;
    std::optional<QStringList> m_seriesCategories;
    SectionErrors m_sectionErrors;
    std::optional<QString> m_detectedXmltvUrl;
    std::optional<XtreamAccountInfo> m_xtreamAccountInfo;
};

QStringList idsOf(const ChannelList &items);
QStringList idsOf(const VodItemList &items);
QStringList idsOf(const SeriesItemList &items);
// "id" for each category, "id(count)" for virtual ones.
QStringList categoryIdsOf(const PlaylistCategoryList &categories);

} // namespace nimbral::testing
