#pragma once

#include "platform/MainThread.h"
#include "platform/NameServerCalls.h"
#include "platform/NameServerQueries.h"

#include <functional>
#include <memory>

namespace quorvik::platform {

// Runs each question on a thread of its own, with the system's calls, and posts its answer back to
// the user-interface thread. Nothing waits for a question that is under way: cancelling, or
// destroying the queries, only drops its answer, and its thread ends when the system's call
// returns (a name server asked directly within its time-out; the system's resolver within its own).
class ThreadedNameServerQueries : public INameServerQueries {
public:
    ThreadedNameServerQueries(IMainThread& mainThread, std::shared_ptr<INameServerCalls> calls);
    ~ThreadedNameServerQueries() override;
    ThreadedNameServerQueries(const ThreadedNameServerQueries&) = delete;
    ThreadedNameServerQueries& operator=(const ThreadedNameServerQueries&) = delete;

    void FindZoneServers(std::string host, std::function<void(ZoneServers)> done) override;
    void Ask(NameServer server, std::string host, RecordType type, std::function<void(ServerAnswer)> done) override;
    void Cancel() override;

private:
    struct Gate;
    struct Pending;
    void Start(std::function<std::function<void()>()> work);

    std::shared_ptr<Gate> gate_;
    std::shared_ptr<INameServerCalls> calls_;
    std::shared_ptr<Pending> pending_;
};

} // namespace quorvik::platform
