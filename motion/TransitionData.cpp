/*
 * Turns a parsed transition block into an ordered list of steps, each with joint entries holding a
 * target and a rate for up to two axes, plus a table of named parameters. A value in an entry is
 * either a number or a '$' name; the name stays as text until UpdateValues looks it up in the
 * table, so a parameter may be set after the step that uses it. ReadTransitionData has to run
 * first, because ApplyFinalState and FillMissingRates work on the steps it has collected.
 * Malformed input is mostly logged and skipped, but a SetParam without a value and a negative rate
 * throw.
 */
#include "motion/TransitionData.h"

#include "motion/MotionFileItem.h"
#include "runtime/logging/Exception.h"
#include "runtime/logging/Logger.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {

// A value of a joint entry: a '$' reference names a parameter, anything else is read
// as strtod reads it. A NaN counts as not given and leaves the number as it was.
void ReadValue(const std::string& text, float& number, std::string& param) {
  // The '$' stays part of the stored name and the lookup is exact, so SetParam must spell the name
  // with it too. The number keeps its previous value until UpdateValues replaces it.
  if (!text.empty() && text[0] == '$') {
    param = text;
    return;
  }
  // Text that does not start with a number reads as 0 and trailing characters are ignored: "12abc"
  // gives 12.
  const float value = static_cast<float>(std::strtod(text.c_str(), nullptr));
  if (std::isnan(value)) {
    MessageComposer(2) << "Action FileLoader: value " << ClipForLog(text)
                       << " is not a number, ignored";
    return;
  }
  number = value;
}

// A '$' name counts as given even while its number is still unset, since UpdateValues fills the
// number in later.
bool IsGiven(float number, const std::string& param) {
  return !IsUnknown(number) || !param.empty();
}

}  // namespace

bool TransitionData::JointTransitionData::ReadJointData(const ParseTree* entry) {
  if (entry == nullptr || entry->items.empty()) return false;
  // A pause has no rates or target list: its first item is the duration itself, kept in rate[0]. A
  // duration given as a '$' name passes the finiteness test below because its value is not known
  // yet.
  if (joint == NaoBot::TIME_DELAY) {
    const std::string& text = entry->items.front().first;
    ReadValue(text, rate[0], rateParam[0]);
    MessageComposer(9) << "\t\tSet time delay: " << rate[0] << " " << rateParam[0];
    if (rateParam[0].empty() && !std::isfinite(rate[0])) {
      // An endless pause would hold its step for good.
      MessageComposer(2) << "Action FileLoader: pause " << ClipForLog(text)
                         << " is not a finite number of seconds, skipped";
      return false;
    }
    return true;
  }
  for (const ParseTree::Item& item : entry->items) {
    const bool isRates = item.first == "rates";
    if (!isRates && item.first != "target") {
      MessageComposer(2) << "Unknown tag in joint data: " << item.first;
      continue;
    }
    const ParseTree* values = ItemList(item);
    if (values == nullptr) {
      MessageComposer(2) << "Action FileLoader: (" << item.first << ") without a value, skipped";
      continue;
    }
    float* numbers = isRates ? rate : target;
    std::string* params = isRates ? rateParam : targetParam;
    const char* label = isRates ? "\t\tSet rate[" : "\t\tSet targetax[";
    // At most two values are taken, one per axis. With a single value the second axis keeps what
    // it had, and further values are ignored.
    for (int axis = 0; axis < 2 && static_cast<std::size_t>(axis) < values->items.size(); ++axis) {
      ReadValue(values->items[axis].first, numbers[axis], params[axis]);
      MessageComposer(9) << label << axis << "]: " << numbers[axis] << " " << params[axis];
    }
  }
  return true;
}

// Copies the owner's current parameter values over the numbers that have a '$' name; the names are
// kept, so a later call picks up changed parameters. Literal numbers stay as they are, and a name
// the owner lacks yields 0. The owner must not be null.
void TransitionData::JointTransitionData::UpdateValues(const TransitionData* owner) {
  for (int axis = 0; axis < 2; ++axis) {
    if (!rateParam[axis].empty()) rate[axis] = owner->GetParameter(rateParam[axis]);
    if (!targetParam[axis].empty()) target[axis] = owner->GetParameter(targetParam[axis]);
  }
}

void TransitionData::ReadTransitionData(const ParseTree* block) {
  if (block == nullptr) return;
  for (const ParseTree::Item& item : block->items) {
    if (item.first == "SetParam") {
      const ParseTree* list = ItemList(item);
      // A missing value ends the whole read with an exception, whereas a NaN is only logged and
      // leaves any earlier value of that name in place. When a name is set twice, the later value
      // wins.
      if (list == nullptr || list->items.size() < 2) {
        throw std::out_of_range("SetParam " + (list != nullptr ? list->items[0].first : "") +
                                " has no value");
      }
      const std::string& name = list->items[0].first;
      const std::string& text = list->items[1].first;
      const float value = static_cast<float>(std::strtod(text.c_str(), nullptr));
      // An infinity stays: as a target it means unset (+inf) or turning without end
      // (-inf), as in State blocks.
      if (std::isnan(value)) {
        MessageComposer(2) << "Action FileLoader: SetParam " << ClipForLog(name) << " value "
                           << ClipForLog(text) << " is not a number, ignored";
        continue;
      }
      MessageComposer(9) << "Setting parameter " << name << " to " << value;
      params[name] = value;
    } else if (item.first == "Step") {
      const ParseTree* list = ItemList(item);
      const std::string* name =
          list != nullptr && list->items[0].first == "name" ? ItemValue(list->items[0]) : nullptr;
      // The name must be the first field of a step. Without it the rest of the block is given up,
      // including later steps and parameters, while what was read before stays.
      if (name == nullptr) {
        MessageComposer(2) << "\tFirst data must be the step's name!";
        return;
      }
      MessageComposer(9) << "\tLoading step: " << *name;
      steps.push_back(StepData{false, *name, "", {}});
      // The reference stays valid because steps does not grow again until this step is finished.
      StepData& step = steps.back();
      // Marks the joints that got an entry, for the SetAll filling below. The additional slot lies
      // past the joints, which the filling loop never reaches.
      bool seen[NaoBot::JOINT_COUNT + 1] = {};
      for (std::size_t i = 1; i < list->items.size(); ++i) {
        const ParseTree::Item& field = list->items[i];
        const std::string* value = ItemValue(field);
        if (field.first == "SetAll" || field.first == "Call") {
          if (value == nullptr) {
            MessageComposer(2) << "Action FileLoader: (" << field.first
                               << ") without a value, skipped";
          } else if (field.first == "Call") {
            MessageComposer(9) << "\tSet ruby call: " << *value;
            step.call = *value;
          } else if (*value == "false") {
            step.setAll = false;
            MessageComposer(9) << "\tDon't Set all joint rates.";
          } else if (*value == "true") {
            step.setAll = true;
            MessageComposer(9) << "\tSet all joint rates.";
          }
          continue;
        }
        MessageComposer(9) << "\tLoading joint info: " << field.first;
        JointTransitionData entry;
        entry.joint = AgentBody::joint(field.first);
        if (value == nullptr) {
          MessageComposer(2) << "Action FileLoader: (" << ClipForLog(field.first)
                             << ") without a value, skipped";
          continue;
        }
        // A rejected entry is not marked as seen, so SetAll can still give that joint a zero rate.
        if (!entry.ReadJointData(ItemList(field))) continue;
        seen[entry.joint] = true;
        step.entries.push_back(entry);
      }
      // Done after all fields are read, so SetAll works wherever it stands in the step; if it is
      // repeated, the last "true" or "false" counts.
      if (step.setAll) {
        for (int joint = 0; joint < NaoBot::JOINT_COUNT; ++joint) {
          if (seen[joint]) continue;
          MessageComposer(9) << "\tSet zero rates for: " << NaoBot::JointName[joint];
          JointTransitionData zero;
          zero.joint = joint;
          zero.rate[0] = zero.rate[1] = 0;
          step.entries.push_back(zero);
        }
      }
    } else if (item.first != "From" && item.first != "To") {
      MessageComposer(9) << "Unknown tag in transition: " << item.first;
    }
  }
}

// Overlays the destination posture on the last step, and only on joints that already have an entry
// there; none are added. With a step target of 30 and a destination angle of 45 the result is 45,
// while an unset destination angle leaves the 30.
void TransitionData::ApplyFinalState(const AgentBody& destination) {
  if (steps.empty()) return;
  for (JointTransitionData& entry : steps.back().entries) {
    // A pause has no posture angle to take.
    if (entry.joint < 0 || entry.joint >= NaoBot::JOINT_COUNT) continue;
    const char* jointName = NaoBot::JointName[entry.joint];
    for (int axis = 0; axis < 2; ++axis) {
      const float angle = destination.joints[entry.joint].Axis(static_cast<Body::JointAxis>(axis));
      // Written as a negation so that a NaN is skipped together with the large values that mean
      // unset.
      if (!(angle < 10000)) continue;
      if (entry.target[axis] < 10000) {
        MessageComposer(1) << jointName
                           << ": Target angle specified both in transition and in the "
                              "destination state. Skipping the former: "
                           << entry.target[axis];
      }
      entry.target[axis] = angle;
      MessageComposer(9) << "Set final step target angle for " << jointName << " " << angle;
    }
  }
}

// Gives rate 0 to an axis that has a target but neither a rate nor a '$' name for one. Targets
// that come from ApplyFinalState are covered only if it has run before.
void TransitionData::FillMissingRates(const std::string& label) {
  for (StepData& step : steps) {
    for (JointTransitionData& entry : step.entries) {
      if (entry.joint < 0 || entry.joint >= NaoBot::JOINT_COUNT) continue;
      // The second axis of a hinge is never commanded.
      const int axes = NaoBot::JointType[entry.joint] == NaoBot::HINGE ? 1 : 2;
      for (int axis = 0; axis < axes; ++axis) {
        if (!IsGiven(entry.target[axis], entry.targetParam[axis]) ||
            IsGiven(entry.rate[axis], entry.rateParam[axis])) {
          continue;
        }
        entry.rate[axis] = 0;
        MessageComposer(2) << "Action FileLoader: " << label << ", step " << step.name << ": "
                           << NaoBot::JointName[entry.joint] << " has a target but no rate; "
                           << "its rate is 0";
      }
    }
  }
}

// An unknown name is logged and read as 0 rather than throwing, so a misspelt '$' name turns into
// a zero rate or target.
float TransitionData::GetParameter(const std::string& name) const {
  const auto found = params.find(name);
  if (found != params.end()) return found->second;
  MessageComposer(1) << "Invalid parameter: " << name << " requested!";
  return 0;
}

void TransitionData::AddJointAction(const JointTransitionData& entry) {
  // Zero passes, which the entries filled in by SetAll and FillMissingRates rely on.
  if (entry.rate[0] < 0 || entry.rate[1] < 0) {
    throw Exception("The rate values in action files should be positive!");
  }
}
