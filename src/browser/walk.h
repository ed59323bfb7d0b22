#pragma once
// A walk: a small register program that reads and calls members of a page's
// objects and gathers what it finds into numbered output lists. An operation
// that visits many objects (a catalogue, a find among a list) is written
// once as a walk, so a host can run it next to the page in one round trip.
// RunWalk below interprets a walk call by call through each object's
// Dispatch: the in-memory host and the Windows host run every walk so, and
// the Linux host when asked to (WalkRoute::CallByCall) or when a page has no
// bridge. The Linux host's own route runs it in the page's engine instead,
// through a second interpreter written in script (walk.js, beside its web
// extension), whose codes come from the same table (walk_ops.h); the two
// are held to the same reads and calls, in the same order, by a test that
// runs every walk both ways.
//
// Every register holds a Variant. A read or call that fails leaves an empty
// variant, which reads as "" as text and 0 as a number, exactly as the typed
// access functions of access.h give for a failure.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "browser/variant.h"
#include "browser/walk_ops.h"

namespace jlz::browser {

// The operations and their codes: walk_ops.h, the table walk.js takes its
// codes from too.
enum class WalkOp : std::uint8_t {
#define JLZ_WALK_OP_ENUMERATOR(name, script_name, code) name = (code),
  JLZ_WALK_OPS(JLZ_WALK_OP_ENUMERATOR)
#undef JLZ_WALK_OP_ENUMERATOR
};

struct WalkStep {
  WalkOp op = WalkOp::Stop;
  std::uint16_t a = 0;
  std::uint16_t b = 0;
  std::uint32_t k = 0;       // a constant or an output list
  std::uint32_t target = 0;  // a step, for the jumps
  std::string name;          // the member, for Get and Call (program text)
  std::vector<std::uint16_t> args;
};

// Register 0 holds the object the walk starts from.
struct WalkProgram {
  std::uint16_t registers = 1;
  std::uint32_t lists = 0;
  std::vector<Variant> constants;  // no objects
  std::vector<WalkStep> steps;
};

using WalkLists = std::vector<std::vector<Variant>>;

// The seam a walk runs over: get and call by member name on an object.
class WalkAccess {
 public:
  virtual std::optional<Variant> Get(const Variant& object, std::string_view member) = 0;
  virtual std::optional<Variant> Call(const Variant& object, std::string_view member,
                                      std::span<const Variant> args) = 0;

 protected:
  ~WalkAccess() = default;
};

// A number cut toward zero to a 32-bit integer; NaN and magnitudes beyond
// the range give 0, the empty value.
std::int32_t WholeNumber(double value);

// Runs `program` from `root` over `access`; the output lists, `program.lists`
// of them. A program that breaks its own shape (see Check) yields empty lists
// without touching any object.
WalkLists RunWalk(const WalkProgram& program, const Variant& root, std::span<const Variant> inputs, WalkAccess& access);

// The access that goes through each object's own Dispatch, call by call.
WalkAccess& DispatchAccess();

// Whether every register, constant, list and jump of `program` is in range.
bool CheckWalk(const WalkProgram& program);

// The program as bytes and back; nothing for bytes that are not a sound program.
std::string EncodeWalk(const WalkProgram& program);
std::optional<WalkProgram> DecodeWalk(std::string_view bytes);

// Which route a Dispatch's Walk takes: the host's own (one round trip where
// the host has one), or call by call here. Tests and benchmarks compare the two.
enum class WalkRoute { Host, CallByCall };
void SetWalkRoute(WalkRoute route);
WalkRoute CurrentWalkRoute();

// Builds a program step by step, with labels for the jumps.
class WalkBuilder {
 public:
  using Reg = std::uint16_t;
  using Label = std::uint32_t;

  Reg Root() const { return 0; }
  Reg NewRegister();
  Reg Constant(Variant value);  // a new register loaded with `value`

  void Get(Reg to, Reg from, std::string_view member);
  void Call(Reg to, Reg from, std::string_view member, std::vector<Reg> args = {});
  void Load(Reg to, Variant value);
  void Input(Reg to, Reg index);
  void InputCount(Reg to);
  void Whole(Reg to, Reg from);
  void Number(Reg to, Reg from);
  void Add(Reg to, Reg from, double amount);
  void Emit(std::uint32_t list, Reg from);
  void EmitObject(std::uint32_t list, Reg from);
  void Stop();

  Label NewLabel();
  void Place(Label label);
  void JumpUnlessLess(Reg a, Reg b, Label to);
  void JumpIfTextEquals(Reg a, std::string text, Label to);
  void Jump(Label to);

  // Runs `body(index)` for index 0 to count - 1 (as floating-point numbers),
  // `count` read once before.
  template <typename Body>
  void Loop(Reg count, Body body) {
    const Reg index = Constant(Variant(0.0));
    const Label top = NewLabel();
    const Label done = NewLabel();
    Place(top);
    JumpUnlessLess(index, count, done);
    body(index);
    Add(index, index, 1.0);
    Jump(top);
    Place(done);
  }

  WalkProgram Finish(std::uint32_t lists);

 private:
  std::uint32_t ConstantIndex(Variant value);
  void JumpStep(WalkOp op, Reg a, Reg b, std::uint32_t k, Label to);

  WalkProgram program_;
  std::vector<std::uint32_t> label_steps_;
  std::vector<std::pair<std::size_t, Label>> jumps_;  // steps whose target is a label yet
};

}  // namespace jlz::browser
