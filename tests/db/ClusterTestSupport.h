#pragma once
// Redis Cluster and Sentinel set-ups of the tests' own, on free loopback
// ports, built from the servers of DbTestSupport.h: every server dies with
// the fixture, or with the test program if it crashes.
#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "db/RedisSlots.h"

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Polls until pred holds, for up to `seconds`.
inline bool WaitFor(const std::function<bool()>& pred, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A cluster of `primaries` servers, the slots split evenly between them in
// order, as `redis-cli --cluster create` would make it.
class RedisCluster {
public:
    explicit RedisCluster(int primaries = 3, ServerSetUp setUp = ServerSetUp::Bare) {
        for (int i = 0; i < primaries; ++i) {
            // The bus port on its own free port: port + 10000, the default,
            // may be taken or too big.
            busPorts_.push_back(RedisServer::FreePort());
            nodes_.push_back(std::make_unique<RedisServer>(
                setUp,
                std::vector<std::string>{"--cluster-enabled", "yes", "--cluster-node-timeout",
                                         "2000", "--cluster-config-file", "nodes.conf",
                                         "--cluster-port", std::to_string(busPorts_.back())}));
            ids_.push_back(nodes_.back()->Run({"CLUSTER", "MYID"}));
        }
        for (int i = 0; i < primaries; ++i) {
            int first = i * db::redis::kSlotCount / primaries;
            int last = (i + 1) * db::redis::kSlotCount / primaries - 1;
            nodes_[i]->Run({"CLUSTER", "SET-CONFIG-EPOCH", std::to_string(i + 1)});
            nodes_[i]->Run(
                {"CLUSTER", "ADDSLOTSRANGE", std::to_string(first), std::to_string(last)});
            owner_.insert(owner_.end(), last - first + 1, i);
        }
        for (int i = 1; i < primaries; ++i) {
            nodes_[i]->Run({"CLUSTER", "MEET", "127.0.0.1", std::to_string(nodes_[0]->port()),
                            std::to_string(busPorts_[0])});
        }
        ok_ = WaitUntilSettled();
    }

    bool ok() const { return ok_; }
    int size() const { return int(nodes_.size()); }
    RedisServer& node(int i) { return *nodes_[i]; }

    std::string Address() const {
        std::string address = "redis-cluster://";
        for (size_t i = 0; i < nodes_.size(); ++i) {
            address += (i ? ",127.0.0.1:" : "127.0.0.1:") + std::to_string(nodes_[i]->port());
        }
        return address;
    }

    db::RedisSettings Settings(bool openLayout = true) const {
        db::RedisSettings settings = nodes_[0]->Settings(openLayout);
        settings.topology = db::RedisSettings::Topology::Cluster;
        for (const auto& node : nodes_) {
            settings.nodes.push_back({"127.0.0.1", node->port()});
        }
        return settings;
    }

    // The node that owns a key's slot.
    int OwnerOf(const std::string& key) const { return owner_[db::redis::KeySlot(key)]; }

    void FlushAll() {
        for (auto& node : nodes_) {
            node->Run({"FLUSHALL"});
        }
    }

    // Every node killed at once, and started again on its own config.
    void StopAll() {
        for (auto& node : nodes_) {
            node->Stop();
        }
    }
    bool StartAll() {
        for (auto& node : nodes_) {
            node->Start();
        }
        return WaitUntilSettled();
    }

    // Moves a slot and its keys to node `to` the way redis-cli --cluster
    // reshard does: the target imports, the source migrates, the keys go
    // over in batches, then every node learns the new owner. `midway` runs
    // after each step, for a test to keep its clients busy meanwhile.
    bool MoveSlot(
        int slot, int to, const std::function<void()>& midway = [] {}) {
        int from = owner_[slot];
        std::string s = std::to_string(slot);
        RedisServer& source = *nodes_[from];
        RedisServer& target = *nodes_[to];
        if (target.Run({"CLUSTER", "SETSLOT", s, "IMPORTING", ids_[from]}) != "OK" ||
            source.Run({"CLUSTER", "SETSLOT", s, "MIGRATING", ids_[to]}) != "OK") {
            return false;
        }
        midway();
        for (;;) {
            std::vector<std::string> keys =
                Lines(source.Run({"CLUSTER", "GETKEYSINSLOT", s, "10"}));
            if (keys.empty()) {
                break;
            }
            for (const std::string& key : keys) {
                std::vector<std::string> migrate = {
                    "MIGRATE", "127.0.0.1", std::to_string(target.port()), key, "0", "5000"};
                std::vector<std::string> auth = target.AdminAuth();
                migrate.insert(migrate.end(), auth.begin(), auth.end());
                std::string answer = source.Run(migrate);
                if (answer != "OK" && answer != "NOKEY") {
                    return false;
                }
                midway();
            }
        }
        target.Run({"CLUSTER", "SETSLOT", s, "NODE", ids_[to]});
        source.Run({"CLUSTER", "SETSLOT", s, "NODE", ids_[to]});
        for (int i = 0; i < size(); ++i) {
            if (i != from && i != to) {
                nodes_[i]->Run({"CLUSTER", "SETSLOT", s, "NODE", ids_[to]});
            }
        }
        owner_[slot] = to;
        midway();
        return WaitUntilSettled();
    }

private:
    // Every node sees every other, the cluster is up, and each node's view
    // of the slots is the one this fixture made.
    bool WaitUntilSettled() {
        return WaitFor(
            [&] {
                for (auto& node : nodes_) {
                    std::string info = node->Run({"CLUSTER", "INFO"});
                    if (info.find("cluster_state:ok") == std::string::npos ||
                        !SlotsAgree(node->Run({"CLUSTER", "NODES"}))) {
                        return false;
                    }
                }
                return true;
            },
            20.0);
    }

    // A CLUSTER NODES listing: "<id> <address> <flags> <primary> <ping>
    // <pong> <epoch> <link> <slot or first-last>...".
    bool SlotsAgree(const std::string& listing) const {
        std::vector<int> seen(db::redis::kSlotCount, -1);
        for (const std::string& line : Lines(listing)) {
            std::istringstream in(line);
            std::vector<std::string> fields;
            for (std::string field; in >> field;) {
                fields.push_back(field);
            }
            if (fields.size() < 8) {
                continue;
            }
            auto id = std::find(ids_.begin(), ids_.end(), fields[0]);
            if (id == ids_.end()) {
                return false;
            }
            for (size_t f = 8; f < fields.size(); ++f) {
                if (fields[f][0] == '[') {
                    continue;  // a migration under way
                }
                size_t dash = fields[f].find('-');
                int first = std::atoi(fields[f].c_str());
                int last =
                    dash == std::string::npos ? first : std::atoi(fields[f].c_str() + dash + 1);
                for (int slot = first; slot <= last && slot < db::redis::kSlotCount; ++slot) {
                    seen[slot] = int(id - ids_.begin());
                }
            }
        }
        return seen == owner_;
    }

    std::vector<std::unique_ptr<RedisServer>> nodes_;
    std::vector<std::string> ids_;
    std::vector<int> busPorts_;
    std::vector<int> owner_;
    bool ok_ = false;
};

// A primary, its replica, and sentinels watching them under the name
// "velkurano", quick to declare the primary down. Bare, one sentinel; set up
// as shipped, three, of which two must agree, with the shipped users, and
// the replica and the sentinels log in as the README says.
class RedisSentinelGroup {
public:
    explicit RedisSentinelGroup(ServerSetUp setUp = ServerSetUp::Bare) {
        servers_.push_back(std::make_unique<RedisServer>(setUp));
        servers_.push_back(std::make_unique<RedisServer>(
            setUp, std::vector<std::string>{"--replicaof", "127.0.0.1",
                                            std::to_string(servers_[0]->port())}));
        const bool shipped = setUp == ServerSetUp::Shipped;
        std::string config = "sentinel monitor velkurano 127.0.0.1 " +
                             std::to_string(servers_[0]->port()) + (shipped ? " 2" : " 1") +
                             "\n"
                             "sentinel down-after-milliseconds velkurano 500\n"
                             "sentinel failover-timeout velkurano 3000\n";
        if (shipped) {
            config += "sentinel auth-user velkurano sentinel\nsentinel auth-pass velkurano " +
                      TestPassword("sentinel") + "\n" + ShippedUsers("sentinel-users.conf") +
                      "sentinel sentinel-user sentinel\nsentinel sentinel-pass " +
                      TestPassword("sentinel") + "\n";
        }
        for (int i = 0; i < (shipped ? 3 : 1); ++i) {
            sentinels_.push_back(
                std::make_unique<RedisServer>(std::vector<std::string>{"--sentinel"}, config));
            RedisServer& sentinel = *sentinels_.back();
            if (shipped) {
                sentinel.SetAdminPassword(TestPassword("operator"), "operator");
            }
            // Tests cannot wait the sentinel's usual seconds between looks.
            sentinel.Run({"SENTINEL", "DEBUG", "info-period", "200", "publish-period", "200",
                          "ping-period", "200", "ask-period", "200"});
        }
        sentinel_ = sentinels_.front().get();
        // Ready once every sentinel knows the replica and the other
        // sentinels, and the replica is in step.
        ok_ = WaitFor(
            [&] {
                for (auto& sentinel : sentinels_) {
                    if (sentinel->Run({"SENTINEL", "REPLICAS", "velkurano"}).empty() ||
                        Lines(sentinel->Run({"SENTINEL", "SENTINELS", "velkurano"})).size() <
                            sentinels_.size() - 1) {
                        return false;
                    }
                }
                return servers_[1]->Run({"INFO", "replication"}).find("master_link_status:up") !=
                       std::string::npos;
            },
            20.0);
    }

    bool ok() const { return ok_; }
    RedisServer& sentinel() { return *sentinel_; }

    // The server the sentinel names as primary now, if any.
    RedisServer* Primary() {
        std::vector<std::string> named =
            Lines(sentinel_->Run({"SENTINEL", "GET-MASTER-ADDR-BY-NAME", "velkurano"}));
        for (auto& server : servers_) {
            if (named.size() == 2 && named[1] == std::to_string(server->port())) {
                return server.get();
            }
        }
        return nullptr;
    }

    // The other one.
    RedisServer* Replica() {
        RedisServer* primary = Primary();
        return primary == servers_[0].get() ? servers_[1].get() : servers_[0].get();
    }

    db::RedisSettings Settings(bool openLayout = true) const {
        db::RedisSettings settings = servers_[0]->Settings(openLayout);
        settings.topology = db::RedisSettings::Topology::Sentinel;
        settings.primaryName = "velkurano";
        // A sentinel that is gone comes first: the client asks the next.
        settings.nodes = {{"127.0.0.1", deadPort_}, {"127.0.0.1", sentinel_->port()}};
        return settings;
    }

    // Waits until the sentinel names a primary other than `old` and that
    // server says it is one.
    bool WaitForNewPrimary(RedisServer* old, double seconds = 20.0) {
        return WaitFor(
            [&] {
                RedisServer* now = Primary();
                return now && now != old &&
                       now->Run({"INFO", "replication"}).find("role:master") != std::string::npos;
            },
            seconds);
    }

private:
    std::vector<std::unique_ptr<RedisServer>> servers_;
    std::vector<std::unique_ptr<RedisServer>> sentinels_;
    RedisServer* sentinel_ = nullptr;
    int deadPort_ = RedisServer::FreePort();
    bool ok_ = false;
};
