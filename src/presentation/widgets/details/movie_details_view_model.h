#pragma once

#include "presentation/widgets/details/details_page_view_model.h"

#include <QtQmlIntegration>

namespace nimbral {

// The details page of the open movie: the hero and cast section from the movie, its loaded details, its
// saved progress and favourite mark and the playing stream; play, start over, remove progress, favourite,
// trailer, retry and back. Rebuilt on every change of the controller while the pane shows. UI thread only.
class MovieDetailsViewModel : public DetailsPageViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home screen builds the movie details page's view model.")

public:
    MovieDetailsViewModel(PlayerController &controller, HomeScreenState &homeState, L10nBridge &l10n,
                          DetailsPageServices services, QObject *parent = nullptr);

    Q_INVOKABLE void back() override;

protected:
    void _rebuild() override;
};

} // namespace nimbral
