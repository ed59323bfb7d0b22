/*
 * Implements the walk machine: a program of register steps that reads and calls members of page
 * objects and emits chosen values into numbered output lists. WalkBuilder assembles the steps and
 * resolves labels at Finish. EncodeWalk and DecodeWalk carry a program as bytes in one fixed field
 * order, and CheckWalk bounds every index so RunWalk can index registers, constants and lists
 * without further tests. RunWalk reaches objects only through a WalkAccess, and the shared
 * DispatchAccess instance goes through Dispatch's Get and Call. The route chosen with SetWalkRoute
 * is process-wide state that Dispatch::Walk reads.
 */
#include "browser/walk.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "browser/byte_codec.h"
#include "browser/dispatch.h"

namespace jlz::browser {
namespace {

// Starts at Host, so a Dispatch walks through its own DoWalk until SetWalkRoute chooses
// CallByCall.
WalkRoute route = WalkRoute::Host;

double AsNumber(const Variant& value) {
  return value.ToNumber().value_or(0.0);
}

std::string AsText(const Variant& value) {
  return value.ToText().value_or(std::string());
}

// A register holding no object makes Get and Call yield no value, which RunWalk stores as an empty
// value. The local target holder keeps the object counted for the length of the call.
class ObjectAccess final : public WalkAccess {
 public:
  std::optional<Variant> Get(const Variant& object, std::string_view member) override {
    const DispatchRef target = object.ToObject();
    if (target.IsEmpty()) return std::nullopt;
    return target->Get(member);
  }
  std::optional<Variant> Call(const Variant& object, std::string_view member, std::span<const Variant> args) override {
    const DispatchRef target = object.ToObject();
    if (target.IsEmpty()) return std::nullopt;
    return target->Call(member, args);
  }
};

bool Jumps(WalkOp op) {
  return op == WalkOp::JumpUnlessLess || op == WalkOp::JumpIfTextEquals || op == WalkOp::Jump;
}

using Writer = ByteWriter;
using Reader = ByteReader;

// Writes one type byte, then the payload for numbers, booleans and texts. A boolean goes as one
// byte, 0 or 1, which GetConstant requires.
void PutConstant(Writer& w, const Variant& value) {
  w.Put(static_cast<std::uint8_t>(value.Type()));
  switch (value.Type()) {
    case VariantType::Int32: w.Put(*value.As<std::int32_t>()); break;
    case VariantType::Double: w.Put(*value.As<double>()); break;
    case VariantType::Bool: w.Put(static_cast<std::uint8_t>(*value.As<bool>())); break;
    case VariantType::Text: w.PutText(*value.As<std::string>()); break;
    default: break;  // constants hold no dates or objects: they go as empty
  }
}

bool GetConstant(Reader& r, Variant& value) {
  std::uint8_t type = 0;
  if (!r.Get(type)) return false;
  // The type byte selects the payload to read; codes past Text, and a boolean byte other than 0 or
  // 1, fail the decode.
  switch (static_cast<VariantType>(type)) {
    case VariantType::Empty: value = Variant(); return true;
    case VariantType::Int32: {
      std::int32_t i = 0;
      if (!r.Get(i)) return false;
      value = Variant(i);
      return true;
    }
    case VariantType::Double: {
      double d = 0;
      if (!r.Get(d)) return false;
      value = Variant(d);
      return true;
    }
    case VariantType::Bool: {
      std::uint8_t b = 0;
      if (!r.Get(b) || b > 1) return false;
      value = Variant(b == 1);
      return true;
    }
    case VariantType::Text: {
      std::string text;
      if (!r.GetText(text)) return false;
      value = Variant(std::move(text));
      return true;
    }
    default: return false;
  }
}

}  // namespace

// Truncates toward zero: 3.9 gives 3, -3.9 gives -3, and NaN and 3e9 both give 0.
std::int32_t WholeNumber(double value) {
  if (std::isnan(value)) return 0;
  const double whole = std::trunc(value);
  // A count or size out of range is no answer: the empty value, never the
  // range's end passed off as a real one.
  if (whole < std::numeric_limits<std::int32_t>::min() || whole > std::numeric_limits<std::int32_t>::max()) return 0;
  return static_cast<std::int32_t>(whole);
}

WalkAccess& DispatchAccess() {
  static ObjectAccess access;
  return access;
}

void SetWalkRoute(WalkRoute chosen) {
  route = chosen;
}

WalkRoute CurrentWalkRoute() {
  return route;
}

// CheckWalk and DecodeWalk take every code up to Stop's as an operation, so
// walk_ops.h's codes must run from 0 in order with Stop last.
#define JLZ_WALK_OP_IN_PLACE(name, script_name, code) &&(code) == at++
// Each expansion compares one operation's code with a running counter and then advances it, so a
// gap or a reordering fails compilation, as does Stop not being the last code.
static_assert([] {
  int at = 0;
  return true JLZ_WALK_OPS(JLZ_WALK_OP_IN_PLACE) && at - 1 == static_cast<int>(WalkOp::Stop);
}());
#undef JLZ_WALK_OP_IN_PLACE

bool CheckWalk(const WalkProgram& program) {
  // RunWalk stores the root in register 0, so a program needs at least one register.
  if (program.registers == 0) return false;
  const auto reg = [&](std::uint16_t r) { return r < program.registers; };
  for (const WalkStep& step : program.steps) {
    // a and b are checked on every step, even on steps that ignore them, which is why builder
    // steps leave unused fields at 0.
    if (!reg(step.a) || !reg(step.b)) return false;
    for (std::uint16_t arg : step.args) {
      if (!reg(arg)) return false;
    }
    const bool uses_constant = step.op == WalkOp::Load || step.op == WalkOp::Add || step.op == WalkOp::JumpIfTextEquals;
    if (uses_constant && step.k >= program.constants.size()) return false;
    const bool uses_list = step.op == WalkOp::Emit || step.op == WalkOp::EmitObject;
    if (uses_list && step.k >= program.lists) return false;
    // A target equal to the step count is allowed and ends the run, since the loop exits when the
    // position reaches the end.
    if (Jumps(step.op) && step.target > program.steps.size()) return false;
    if (step.op > WalkOp::Stop) return false;
  }
  return true;
}

WalkLists RunWalk(const WalkProgram& program, const Variant& root, std::span<const Variant> inputs,
                  WalkAccess& access) {
  // The lists are sized before the check, so a rejected program still yields its declared number
  // of lists, all of them empty.
  WalkLists lists(program.lists);
  if (!CheckWalk(program)) return lists;
  std::vector<Variant> r(program.registers);
  r[0] = root;
  const std::vector<WalkStep>& steps = program.steps;
  for (std::size_t at = 0; at < steps.size();) {
    // The position moves past the step before the step runs, so a jump that is taken overwrites
    // the next position and one that is not falls through.
    const WalkStep& step = steps[at++];
    switch (step.op) {
      case WalkOp::Get: r[step.a] = access.Get(r[step.b], step.name).value_or(Variant()); break;
      case WalkOp::Call: {
        std::vector<Variant> args;
        args.reserve(step.args.size());
        for (std::uint16_t arg : step.args) args.push_back(r[arg]);
        r[step.a] = access.Call(r[step.b], step.name, args).value_or(Variant());
        break;
      }
      case WalkOp::Load: r[step.a] = program.constants[step.k]; break;
      case WalkOp::Input: {
        // The index is a register's number: 1.7 reads input 1, while -0.5 or anything at or past
        // the count gives an empty value. A non-numeric text counts as 0.
        const double index = AsNumber(r[step.b]);
        const bool inside = index >= 0 && index < static_cast<double>(inputs.size());
        r[step.a] = inside ? inputs[static_cast<std::size_t>(index)] : Variant();
        break;
      }
      case WalkOp::InputCount: r[step.a] = Variant(static_cast<double>(inputs.size())); break;
      case WalkOp::Whole: r[step.a] = Variant(static_cast<double>(WholeNumber(AsNumber(r[step.b])))); break;
      case WalkOp::Number: r[step.a] = Variant(AsNumber(r[step.b])); break;
      case WalkOp::Add: r[step.a] = Variant(AsNumber(r[step.b]) + AsNumber(program.constants[step.k])); break;
      case WalkOp::JumpUnlessLess:
        // The comparison goes through numbers, so an empty or non-numeric register counts as 0;
        // NaN compares false and therefore jumps.
        if (!(AsNumber(r[step.a]) < AsNumber(r[step.b]))) at = step.target;
        break;
      case WalkOp::JumpIfTextEquals:
        if (AsText(r[step.a]) == AsText(program.constants[step.k])) at = step.target;
        break;
      case WalkOp::Jump: at = step.target; break;
      case WalkOp::Emit: lists[step.k].push_back(r[step.a]); break;
      // EmitObject always pushes an Object-kind value, holding an empty reference when the
      // register held no object.
      case WalkOp::EmitObject: lists[step.k].push_back(Variant(r[step.a].ToObject())); break;
      case WalkOp::Stop: return lists;
    }
  }
  return lists;
}

// DecodeWalk reads these fields in the same order and widths, so a change here must be matched
// there. Constants and steps are each preceded by a 32-bit count, and each step's args by another.
std::string EncodeWalk(const WalkProgram& program) {
  std::string out;
  Writer w(out);
  w.Put(program.registers);
  w.Put(program.lists);
  w.Put(static_cast<std::uint32_t>(program.constants.size()));
  for (const Variant& constant : program.constants) PutConstant(w, constant);
  w.Put(static_cast<std::uint32_t>(program.steps.size()));
  for (const WalkStep& step : program.steps) {
    w.Put(static_cast<std::uint8_t>(step.op));
    w.Put(step.a);
    w.Put(step.b);
    w.Put(step.k);
    w.Put(step.target);
    w.PutText(step.name);
    w.Put(static_cast<std::uint32_t>(step.args.size()));
    for (std::uint16_t arg : step.args) w.Put(arg);
  }
  return out;
}

std::optional<WalkProgram> DecodeWalk(std::string_view bytes) {
  Reader r(bytes);
  WalkProgram program;
  std::uint32_t count = 0;
  // GetCount refuses a count larger than the bytes left. That bounds each resize below, since
  // every constant and every step takes at least one byte.
  if (!r.Get(program.registers) || !r.Get(program.lists) || !r.GetCount(count)) return std::nullopt;
  // An output list costs nothing until used, but a huge count would be reserved at once.
  if (program.lists > bytes.size()) return std::nullopt;
  program.constants.resize(count);
  for (Variant& constant : program.constants) {
    if (!GetConstant(r, constant)) return std::nullopt;
  }
  if (!r.GetCount(count)) return std::nullopt;
  program.steps.resize(count);
  for (WalkStep& step : program.steps) {
    std::uint8_t op = 0;
    if (!r.Get(op) || op > static_cast<std::uint8_t>(WalkOp::Stop)) return std::nullopt;
    step.op = static_cast<WalkOp>(op);
    if (!r.Get(step.a) || !r.Get(step.b) || !r.Get(step.k) || !r.Get(step.target) || !r.GetText(step.name) ||
        !r.GetCount(count)) {
      return std::nullopt;
    }
    step.args.resize(count);
    for (std::uint16_t& arg : step.args) {
      if (!r.Get(arg)) return std::nullopt;
    }
  }
  // Trailing bytes are refused, and CheckWalk applies the same index rules that a built program
  // must meet.
  if (!r.AtEnd() || !CheckWalk(program)) return std::nullopt;
  return program;
}

// Returns the index from before the increment, so registers are numbered in the order they are
// requested.
WalkBuilder::Reg WalkBuilder::NewRegister() {
  return program_.registers++;
}

WalkBuilder::Reg WalkBuilder::Constant(Variant value) {
  const Reg reg = NewRegister();
  Load(reg, std::move(value));
  return reg;
}

// Equal constants share one slot; equality compares the kind too, so Variant(1.0) and Variant(1)
// take two slots.
std::uint32_t WalkBuilder::ConstantIndex(Variant value) {
  for (std::size_t i = 0; i < program_.constants.size(); ++i) {
    if (program_.constants[i] == value) return static_cast<std::uint32_t>(i);
  }
  program_.constants.push_back(std::move(value));
  return static_cast<std::uint32_t>(program_.constants.size() - 1);
}

void WalkBuilder::Get(Reg to, Reg from, std::string_view member) {
  program_.steps.push_back({WalkOp::Get, to, from, 0, 0, std::string(member), {}});
}

void WalkBuilder::Call(Reg to, Reg from, std::string_view member, std::vector<Reg> args) {
  program_.steps.push_back({WalkOp::Call, to, from, 0, 0, std::string(member), std::move(args)});
}

void WalkBuilder::Load(Reg to, Variant value) {
  program_.steps.push_back({WalkOp::Load, to, 0, ConstantIndex(std::move(value)), 0, {}, {}});
}

void WalkBuilder::Input(Reg to, Reg index) {
  program_.steps.push_back({WalkOp::Input, to, index, 0, 0, {}, {}});
}

void WalkBuilder::InputCount(Reg to) {
  program_.steps.push_back({WalkOp::InputCount, to, 0, 0, 0, {}, {}});
}

void WalkBuilder::Whole(Reg to, Reg from) {
  program_.steps.push_back({WalkOp::Whole, to, from, 0, 0, {}, {}});
}

void WalkBuilder::Number(Reg to, Reg from) {
  program_.steps.push_back({WalkOp::Number, to, from, 0, 0, {}, {}});
}

void WalkBuilder::Add(Reg to, Reg from, double amount) {
  program_.steps.push_back({WalkOp::Add, to, from, ConstantIndex(Variant(amount)), 0, {}, {}});
}

void WalkBuilder::Emit(std::uint32_t list, Reg from) {
  program_.steps.push_back({WalkOp::Emit, from, 0, list, 0, {}, {}});
}

void WalkBuilder::EmitObject(std::uint32_t list, Reg from) {
  program_.steps.push_back({WalkOp::EmitObject, from, 0, list, 0, {}, {}});
}

void WalkBuilder::Stop() {
  program_.steps.push_back({WalkOp::Stop, 0, 0, 0, 0, {}, {}});
}

// A new label points at step 0 until Place sets it to the index the next added step will have.
WalkBuilder::Label WalkBuilder::NewLabel() {
  label_steps_.push_back(0);
  return static_cast<Label>(label_steps_.size() - 1);
}

void WalkBuilder::Place(Label label) {
  label_steps_[label] = static_cast<std::uint32_t>(program_.steps.size());
}

void WalkBuilder::JumpStep(WalkOp op, Reg a, Reg b, std::uint32_t k, Label to) {
  // The jump's index and label are recorded with the target left at 0, because the label may be
  // placed after the jump.
  jumps_.emplace_back(program_.steps.size(), to);
  program_.steps.push_back({op, a, b, k, 0, {}, {}});
}

void WalkBuilder::JumpUnlessLess(Reg a, Reg b, Label to) {
  JumpStep(WalkOp::JumpUnlessLess, a, b, 0, to);
}

void WalkBuilder::JumpIfTextEquals(Reg a, std::string text, Label to) {
  JumpStep(WalkOp::JumpIfTextEquals, a, 0, ConstantIndex(Variant(std::move(text))), to);
}

void WalkBuilder::Jump(Label to) {
  JumpStep(WalkOp::Jump, 0, 0, 0, to);
}

WalkProgram WalkBuilder::Finish(std::uint32_t lists) {
  // Patches each recorded jump with its label's step, which is why labels may be placed before or
  // after their jumps, provided this comes last.
  for (const auto& [step, label] : jumps_) program_.steps[step].target = label_steps_[label];
  program_.lists = lists;
  return program_;
}

}  // namespace jlz::browser
