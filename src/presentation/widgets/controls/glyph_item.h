#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQmlIntegration>

namespace nimbral {

// Small stroked glyphs with round ends, drawn on a 24-unit grid scaled to the item.
class GlyphItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Glyph glyph READ glyph WRITE setGlyph NOTIFY glyphChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    enum class Glyph {
        None,
        Check,
        Cross,
        Search,
        LiveTv,
        TvOff,
        ErrorMark,
        InfoMark,
        Renew,
        Pause,
        SkipNext,
        ArrowBack,
        FullscreenExit,
        // The glyphs of the global search dialog.
        Grid,
        Television,
        Film,
        VideoCollection,
        SearchOff,
        Explore,
        Keyboard,
        PlayArrow,
        ChevronForward,
        Play,
        Stop,
        SkipPrevious,
        SkipBack,
        SkipForward,
        VolumeOff,
        VolumeDown,
        VolumeUp,
        Calendar,
        EventBusy,
        AudioTrack,
        Subtitles,
        AspectRatio,
        SidePanel,
        Fullscreen,
        // The glyphs of the channel list, the category sidebar and the artwork views.
        Star,
        StarFilled,
        TelevisionOff,
        History,
        HelpCircle,
        Folder,
        FolderOff,
        LockClosed,
        LockOpen,
        Shield,
        ShieldFilled,
        PhotoSize,
        Sort,
        // The glyphs of the top bar, the sources menu, the banners and the welcome workspace.
        Home,
        CloudSync,
        CloudOff,
        QrCode,
        ManageSearch,
        Tune,
        ArrowDropDown,
        Language,
        Settings,
        Server,
        FolderOpen,
        Bolt,
        Edit,
        Delete,
        PlayCircle,
        Warning,
        RadioChecked,
        RadioUnchecked,
        // The glyphs of the home dashboard.
        Devices,
        SwapSources,
        AddCircle,
        // The glyphs of the picture-in-picture chrome.
        Minus,
        Plus,
        OpenInFull,
        // The glyphs of the source dialogs.
        Playlist,
        Eye,
        EyeOff,
        Sparkle,
        Download,
        Login,
        // The glyphs of the guide grid.
        Link,
        // The glyphs of the guide's toolbar and details.
        Equalizer,
        Feed,
        Analytics,
        MyLocation,
        // The glyphs of the details hero and the cast section.
        Replay,
        Schedule,
        Layers,
        ChevronBack,
        ChevronUp,
        ChevronDown,
        Videocam,
        HighDefinition,
        Memory,
        SurroundSound,
        Speed,
        // The glyphs of the trailer dialog (and Videocam above).
        Block,
        ExtensionOff,
        OpenInNew,
        // The glyphs of the account and device dialog.
        Copy,
        // The glyphs of the settings pages.
        ClosedCaption,
        TextSize,
        Document,
    };
    Q_ENUM(Glyph)

    explicit GlyphItem(QQuickItem *parent = nullptr);

    Glyph glyph() const { return m_glyph; }
    void setGlyph(Glyph glyph);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void glyphChanged();
    void colorChanged();

private:
    Glyph m_glyph = Glyph::None;
    QColor m_color = Qt::white;
};

} // namespace nimbral
