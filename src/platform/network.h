#pragma once
// The host's session network: programs of one application (named by a
// 16-byte identifier) meet in named sessions over one kind of connection;
// the session's host may move to another member; each member takes part as
// a named player with 4 bytes of player data, and sends short messages to
// one player or to all. The session description carries four words and a
// player limit. Everything runs on the interpreter's thread; nothing blocks
// longer than the network needs to answer.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

using NetworkId = std::array<uint8_t, 16>;
using PlayerId = uint32_t;
constexpr PlayerId kAllPlayers = 0;

struct SessionDescription {
    std::string name;
    NetworkId instance{};
    int32_t max_players = 0;  // 0: no limit
    std::array<uint32_t, 4> words{};
};

struct NetworkPlayer {
    PlayerId id = 0;
    std::string name;
};

// What arrives for this program's player: a message of another player, or
// a notice of the session (players changed, this program became the host,
// the description changed).
struct NetworkArrival {
    enum class Kind : uint8_t { message, players_changed, became_host, description_changed };
    Kind kind = Kind::message;
    PlayerId from = 0;
    std::vector<uint8_t> bytes;
};

class Network {
  public:
    virtual ~Network() = default;
    // The kinds of connection (TCP/IP, ...); empty when there is no network.
    virtual std::vector<std::string> connections() = 0;
    virtual bool select_connection(size_t index) = 0;
    virtual void release() = 0;  // leaves the session and the connection

    virtual std::vector<SessionDescription> sessions(const NetworkId& application) = 0;
    // Creates a session (this program its host); its instance on success.
    virtual std::optional<NetworkId> create_session(const NetworkId& application,
                                                    const SessionDescription& description) = 0;
    virtual bool join_session(const NetworkId& application, const NetworkId& instance) = 0;
    virtual void leave_session() = 0;
    virtual std::optional<SessionDescription> description() = 0;
    virtual bool set_description(const SessionDescription& description) = 0;

    virtual std::vector<NetworkPlayer> players() = 0;
    virtual std::optional<uint32_t> player_data(PlayerId player) = 0;
    virtual void set_player_data(PlayerId player, uint32_t data) = 0;
    virtual std::optional<PlayerId> create_player(std::string_view name, uint32_t data) = 0;
    virtual bool rename_player(PlayerId player, std::string_view name) = 0;
    virtual void destroy_player(PlayerId player) = 0;

    // To one player or to kAllPlayers; delivery is not guaranteed.
    virtual void send(PlayerId from, PlayerId to, const std::vector<uint8_t>& bytes) = 0;
    virtual std::optional<NetworkArrival> receive(PlayerId to) = 0;

    // This computer's address as dotted text; empty when there is none.
    virtual std::string address() = 0;
};

// A host without a network: no connection, so every network element gives
// its empty or -1 answer.
class NoNetwork final : public Network {
  public:
    std::vector<std::string> connections() override { return {}; }
    bool select_connection(size_t) override { return false; }
    void release() override {}
    std::vector<SessionDescription> sessions(const NetworkId&) override { return {}; }
    std::optional<NetworkId> create_session(const NetworkId&, const SessionDescription&) override {
        return std::nullopt;
    }
    bool join_session(const NetworkId&, const NetworkId&) override { return false; }
    void leave_session() override {}
    std::optional<SessionDescription> description() override { return std::nullopt; }
    bool set_description(const SessionDescription&) override { return false; }
    std::vector<NetworkPlayer> players() override { return {}; }
    std::optional<uint32_t> player_data(PlayerId) override { return std::nullopt; }
    void set_player_data(PlayerId, uint32_t) override {}
    std::optional<PlayerId> create_player(std::string_view, uint32_t) override {
        return std::nullopt;
    }
    bool rename_player(PlayerId, std::string_view) override { return false; }
    void destroy_player(PlayerId) override {}
    void send(PlayerId, PlayerId, const std::vector<uint8_t>&) override {}
    std::optional<NetworkArrival> receive(PlayerId) override { return std::nullopt; }
    std::string address() override { return {}; }
};

}  // namespace kv
