#include "platform/ThreadedNameServerQueries.h"

#include <mutex>
#include <thread>
#include <utility>

namespace quorvik::platform {

// Lets a question's thread reach the user-interface thread for as long as the queries live.
struct ThreadedNameServerQueries::Gate {
    std::mutex mutex;
    IMainThread* mainThread = nullptr; // none once the queries are gone
};

// Touched only on the user-interface thread.
struct ThreadedNameServerQueries::Pending {
    bool cancelled = false;
};

ThreadedNameServerQueries::ThreadedNameServerQueries(IMainThread& mainThread, std::shared_ptr<INameServerCalls> calls)
    : gate_(std::make_shared<Gate>()), calls_(std::move(calls)) {
    gate_->mainThread = &mainThread;
}

ThreadedNameServerQueries::~ThreadedNameServerQueries() {
    Cancel();
    const std::lock_guard lock(gate_->mutex);
    gate_->mainThread = nullptr;
}

void ThreadedNameServerQueries::FindZoneServers(std::string host, std::function<void(ZoneServers)> done) {
    Start([calls = calls_, host = std::move(host), done = std::move(done)]() -> std::function<void()> {
        ZoneServers zone = FindZoneServersWith(*calls, host);
        return [done, zone = std::move(zone)]() { done(zone); };
    });
}

void ThreadedNameServerQueries::Ask(NameServer server, std::string host, RecordType type,
                                    std::function<void(ServerAnswer)> done) {
    Start([calls = calls_, server = std::move(server), host = std::move(host), type,
           done = std::move(done)]() -> std::function<void()> {
        ServerAnswer answer = calls->AskDirectly(server, host, type);
        return [done, answer = std::move(answer)]() { done(answer); };
    });
}

void ThreadedNameServerQueries::Cancel() {
    if (pending_) {
        pending_->cancelled = true;
        pending_.reset();
    }
}

void ThreadedNameServerQueries::Start(std::function<std::function<void()>()> work) {
    Cancel();
    pending_ = std::make_shared<Pending>();
    std::thread([gate = gate_, pending = pending_, work = std::move(work)]() mutable {
        std::function<void()> deliver = work();
        const std::lock_guard lock(gate->mutex);
        if (gate->mainThread) {
            gate->mainThread->Post([pending = std::move(pending), deliver = std::move(deliver)]() {
                if (!pending->cancelled) {
                    pending->cancelled = true; // one answer per question
                    deliver();
                }
            });
        }
    }).detach();
}

} // namespace quorvik::platform
