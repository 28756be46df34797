#pragma once

#include <algorithm>
#include <functional>
#include <vector>

namespace quorvik::platform {

// What Quorvik's components (the timers, the connection detector, the notification icon and its
// menu) have in common: a design and a destroying state, Loaded once their stored properties are
// read, and removal notices between them. The owner is named at construction but not kept: the
// owning window holds its components as members and destroys them with itself, so none keeps a
// link back.
class TObject {
public:
    virtual ~TObject() = default;
};

// An event whose one argument is the sender.
using TNotifyEvent = std::function<void(TObject* sender)>;

enum class TOperation { opInsert, opRemove };

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner) { (void)owner; }
    ~TComponent() override {
        destroying_ = true;
        // Components that asked for our removal notice learn that we go.
        auto listeners = freeNotifies_;
        for (TComponent* listener : listeners) {
            listener->RemoveFreeNotification(this);
            listener->Notification(this, TOperation::opRemove);
        }
        for (TComponent* watched : watching_) {
            std::erase(watched->freeNotifies_, this);
        }
    }
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    bool Designing() const { return designing_; }
    void SetDesigning(bool designing) { designing_ = designing; }
    bool Destroying() const { return destroying_; }

    // Called once the stored properties have been read.
    virtual void Loaded() {}

    // The notice that another component is being inserted or removed.
    virtual void Notification(TComponent* component, TOperation operation) { (void)component, (void)operation; }

    // Ask for `other`'s removal notice.
    void FreeNotification(TComponent* other) {
        if (!other || other == this) {
            return;
        }
        if (std::find(other->freeNotifies_.begin(), other->freeNotifies_.end(), this) == other->freeNotifies_.end()) {
            other->freeNotifies_.push_back(this);
            watching_.push_back(other);
        }
    }

protected:
    // For destructors that must be seen as destroying before their own steps run.
    void MarkDestroying() { destroying_ = true; }

private:
    void RemoveFreeNotification(TComponent* other) { std::erase(watching_, other); }

    bool designing_ = false;
    bool destroying_ = false;
    std::vector<TComponent*> freeNotifies_; // who wants to hear of our removal
    std::vector<TComponent*> watching_;     // whose removal we want to hear of
};

} // namespace quorvik::platform
