#pragma once

#include "presentation/widgets/guide/guide_view_model.h"
#include "support/controller/document_builder.h"

#include <QList>
#include <QStringList>

// Guide inputs shared by the view model and pane tests.
namespace nimbral::testing {

// The name of the guide's visible-rows debounce timer in a manual timer source.
inline const QString kDebounce = QString::fromLatin1(GuideViewModel::kDebounceTimerName);

// `count` channels "c0", "c1", ... in the group "News".
inline PlaylistDocumentPtr guideChannels(int count) {
    DocumentBuilder document;
    for (int i = 0; i < count; ++i)
        document.channel(QStringLiteral("c%1").arg(i), QStringLiteral("News"));
    return document.build();
}

// The ids of the channels first..last, both included.
inline QStringList channelIds(int first, int last) {
    QStringList out;
    for (int i = first; i <= last; ++i)
        out << QStringLiteral("c%1").arg(i);
    return out;
}

// A sink that keeps the ids of every report.
inline GuideViewModel::VisibleRowsSink recordReports(QList<QStringList> &reports) {
    return [&reports](const ChannelList &rows) {
        QStringList ids;
        for (const ChannelPtr &row : rows)
            ids << row->id();
        reports << ids;
    };
}

} // namespace nimbral::testing
