#include "platform/gtk/webkit/objects.h"

#include <climits>
#include <cmath>

#include "browser/dispatch.h"
#include "platform/gtk/webkit/engine_text.h"
#include "platform/gtk/webkit/walk_answer.h"

namespace jlz::webkit {
namespace {

using browser::DispatchRef;
using browser::Variant;
using browser::VariantType;

// What a walk gives when its page does not answer: every call of it fails.
browser::WalkLists Unreached(const browser::WalkProgram& program, std::span<const Variant> inputs) {
  std::vector<Variant> unreached(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (inputs[i].Type() != VariantType::Object) unreached[i] = inputs[i];
  }
  return browser::RunWalk(program, Variant(), unreached, browser::DispatchAccess());
}

// Where a call goes.
struct Route {
  std::shared_ptr<Channel> channel;
  std::uint64_t target = wire::kCurrentDocument;
};

class BridgeObject : public browser::Dispatch {
 public:
  void AddRef() override { ++references_; }
  void Release() override {
    if (--references_ == 0) delete this;
  }

 protected:
  explicit BridgeObject(std::weak_ptr<Session> session) : session_(std::move(session)) {}
  // Nothing when the object is out of reach (its browser or host gone).
  virtual std::optional<Route> Resolve(Session& session) = 0;

 private:
  std::optional<Variant> DoGet(std::string_view member) override;
  bool DoPut(std::string_view member, const Variant& value) override;
  std::optional<Variant> DoCall(std::string_view member, std::span<const Variant> args) override;
  browser::WalkLists DoWalk(const browser::WalkProgram& program, std::span<const Variant> inputs) override;
  std::optional<Variant> Ask(wire::Op op, std::string_view member, std::span<const Variant> args);

  // Nothing for an object that cannot travel to the route's page.
  std::optional<wire::Value> ToWire(const Variant& value, const Route& route);
  Variant FromWire(wire::Value value, const Route& route);

  std::weak_ptr<Session> session_;
  int references_ = 1;
};

// A handle in a page's table. Releasing the last reference hands it back.
class ElementObject final : public BridgeObject {
 public:
  ElementObject(std::weak_ptr<Session> session, std::shared_ptr<Channel> channel, std::uint64_t id)
      : BridgeObject(std::move(session)), channel_(std::move(channel)), id_(id) {}
  ~ElementObject() override { channel_->Release(id_); }
  const Channel* channel() const { return channel_.get(); }
  std::uint64_t id() const { return id_; }

 private:
  std::optional<Route> Resolve(Session&) override { return Route{channel_, id_}; }
  std::shared_ptr<Channel> channel_;
  std::uint64_t id_;
};

class DocumentObject final : public BridgeObject {
 public:
  DocumentObject(std::weak_ptr<Session> session, platform::WindowHandle control)
      : BridgeObject(std::move(session)), control_(control) {}

 private:
  std::optional<Route> Resolve(Session& session) override {
    BrowserView* view = session.Find(control_);
    if (view == nullptr || view->channel == nullptr) return std::nullopt;
    if (view->channel->broken()) RenewChannel(*view);
    return Route{view->channel, wire::kCurrentDocument};
  }
  platform::WindowHandle control_;
};

std::optional<Variant> BridgeObject::DoGet(std::string_view member) {
  return Ask(wire::Op::Get, member, {});
}

bool BridgeObject::DoPut(std::string_view member, const Variant& value) {
  return Ask(wire::Op::Put, member, std::span(&value, 1)).has_value();
}

std::optional<Variant> BridgeObject::DoCall(std::string_view member, std::span<const Variant> args) {
  return Ask(wire::Op::Call, member, args);
}

std::optional<Variant> BridgeObject::Ask(wire::Op op, std::string_view member, std::span<const Variant> args) {
  const std::shared_ptr<Session> session = session_.lock();
  if (session == nullptr) return std::nullopt;
  const auto route = Resolve(*session);
  if (!route) return std::nullopt;
  wire::Request request;
  request.op = op;
  request.target = route->target;
  request.name = EngineText(member);
  request.args.reserve(args.size());
  for (const Variant& arg : args) request.args.push_back(ToWire(arg, *route).value_or(std::monostate()));
  auto answer = session->bridge.Call(*route->channel, request);
  if (!answer || answer->status != wire::Status::Ok) return std::nullopt;
  return FromWire(std::move(answer->value), *route);
}

std::optional<wire::Value> BridgeObject::ToWire(const Variant& value, const Route& route) {
  if (auto plain = EngineValue(value)) return std::move(*plain);
  // An object travels as its handle, and only to the page it belongs to.
  const DispatchRef object = value.ToObject();
  if (auto* element = dynamic_cast<ElementObject*>(object.Get())) {
    if (element->channel() == route.channel.get()) return wire::ObjectId{element->id()};
  } else if (auto* document = dynamic_cast<DocumentObject*>(object.Get())) {
    const auto session = session_.lock();
    const auto its = session ? static_cast<BridgeObject*>(document)->Resolve(*session) : std::nullopt;
    if (its && its->channel == route.channel) return wire::ObjectId{wire::kCurrentDocument};
  } else if (object.IsEmpty()) {
    return std::monostate();
  }
  return std::nullopt;
}

browser::WalkLists BridgeObject::DoWalk(const browser::WalkProgram& program, std::span<const Variant> inputs) {
  const std::shared_ptr<Session> session = session_.lock();
  const auto route = session != nullptr ? Resolve(*session) : std::nullopt;
  // A page out of reach (its web process ended, its browser or host gone)
  // fails every call of the walk at once.
  if (!route) return Unreached(program, inputs);
  wire::Request request;
  request.op = wire::Op::Walk;
  request.args.reserve(inputs.size());
  for (const Variant& input : inputs) {
    auto value = ToWire(input, *route);
    // An input of another page: call by call, as each object answers.
    if (!value) return WalkHere(program, inputs);
    request.args.push_back(std::move(*value));
  }
  request.target = route->target;
  request.name = browser::EncodeWalk(program);
  auto answer = session->bridge.Call(*route->channel, request);
  if (answer && answer->status == wire::Status::Ok) {
    const auto object = [&](wire::ObjectId handle) { return FromWire(handle, *route); };
    if (auto lists = TakeWalkLists(std::move(*answer), program.lists, object)) return std::move(*lists);
  }
  // The page did not answer (out of time, gone, or a call already waiting)
  // or answered out of shape: every call of the walk fails, as each would
  // have on its own.
  return Unreached(program, inputs);
}

Variant BridgeObject::FromWire(wire::Value value, const Route& route) {
  if (auto* object = std::get_if<wire::ObjectId>(&value)) {
    return Variant(DispatchRef::Adopt(new ElementObject(session_, route.channel, object->id)));
  }
  return ProgramValue(value);
}

}  // namespace

DispatchRef MakeDocumentObject(std::weak_ptr<Session> session, platform::WindowHandle control) {
  return DispatchRef::Adopt(new DocumentObject(std::move(session), control));
}

}  // namespace jlz::webkit
