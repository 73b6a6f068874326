/*
 * Builds the set of platform services the view controller uses, filled in from the run's settings.
 * The overlay is made first on the run loop's main queue, because the ads, the game network, the
 * hosted clients and the alerts are all handed that same overlay, and most of them share the
 * queue. The report store depends on the server address: a single-server address gets the Redis
 * store, and anything else gets a file in the data directory.
 */
#include "app/LocalServices.h"

#include "controller/velkuranoViewController.h"
#include "db/OnlineServices.h"
#include "online/ChannelDialog.h"
#include "online/OnlineMatch.h"
#include "services/FileReportStore.h"
#include "services/GameNetworkService.h"
#include "services/HostedClients.h"
#include "services/HouseAds.h"
#include "services/Overlay.h"
#include "services/OverlayAlerts.h"
#include "services/PlayerIdentity.h"
#include "services/RedisReportStore.h"

PlatformServices MakeLocalServices(velkuranoViewController& controller, const Settings& settings) {
    PlatformServices services;
    MainQueue& queue = controller.runLoop->Queue();
    services.overlay = std::make_shared<Overlay>(queue);
    // This reference stays valid after services is returned, because moving the shared pointer
    // keeps the same Overlay object.
    Overlay& overlay = *services.overlay;
    const std::string dataDir = DataDirOf(settings);

    AdKnobs knobs;
    knobs.fill = settings.adFill;
    knobs.failLoad = settings.adFailure == Settings::AdFailure::Load;
    knobs.failPresent = settings.adFailure == Settings::AdFailure::Present;
    knobs.loadSeconds = settings.adLoadSeconds;
    knobs.closeSeconds = settings.adCloseSeconds;
    knobs.videoSeconds = settings.adVideoSeconds;
    services.ads = std::make_unique<HouseAds>(controller, overlay, *controller.runLoop, knobs);

    GameNetworkIdentity identity;
    // An empty player id setting falls back to an id made from the data directory. The alias is
    // then derived from whichever id was chosen.
    identity.playerId = settings.playerId.empty() ? StablePlayerId(dataDir) : settings.playerId;
    identity.alias = settings.alias.empty() ? DefaultAlias(identity.playerId) : settings.alias;
    identity.asks = settings.signInAsks;
    // The password and the parsed address are used twice: once by the report store and once by the
    // hosted clients' online settings.
    const std::string password = ServerPassword(settings.serverPassword);
    const std::optional<ServerAddress> server = ParseServerAddress(settings.serverAddress);
    std::unique_ptr<ReportStore> reports;
    // The report store speaks to one plain server; behind a cluster or
    // Sentinel address the reports stay in the local file.
    if (server && server->topology == db::RedisSettings::Topology::Single) {
        reports = std::make_unique<RedisReportStore>(server->host, server->port, password, queue);
    } else {
        reports = std::make_unique<FileReportStore>(dataDir + "/game-network.txt", queue);
    }
    services.gameNetwork = std::make_unique<GameNetworkLocal>(identity, controller.mygame, overlay,
                                                              queue, std::move(reports));

    services.online =
        std::make_unique<OnlineMatch>(controller, online::ConfiguredAdministratorId());

    HostedSettings hosted;
    hosted.online.serverAddress = settings.serverAddress;
    hosted.online.password = password;
    // The cloud store id is set only when the address parses; otherwise cloudStoreId keeps its
    // default.
    if (server) {
        hosted.online.cloudStoreId =
            settings.cloudId.empty() ? StableCloudStoreId(dataDir) : settings.cloudId;
    }
    hosted.appVersion = settings.appVersion;
    hosted.dataDir = dataDir;
    hosted.storePage = BuiltStorePage();
    HostedClients::UrlOpener opener;
    if (settings.headless) {
        // No desktop to open it on: the log line is all.
        opener = [](const std::string&) { return false; };
    }
    services.hosted =
        std::make_unique<HostedClients>(controller, overlay, queue, hosted, std::move(opener));
    services.alerts = std::make_unique<OverlayAlerts>(overlay);
    return services;
}
