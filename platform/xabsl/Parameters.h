#pragma once

#include <map>
#include <string>

namespace xabsl {

/// The named parameters of one behaviour. Each name is bound to a variable of the
/// behaviour, which the engine sets through it. Registering a name again rebinds it.
/// Not thread-safe: the engine and its behaviours live on one thread.
class Parameters {
 public:
  void registerDecimal(const char* name, double& variable) { decimal_[name] = &variable; }
  void registerBoolean(const char* name, bool& variable) { boolean_[name] = &variable; }

  /// The registered parameters by name, bound to the behaviour's variables.
  const std::map<std::string, double*>& decimal() const { return decimal_; }
  const std::map<std::string, bool*>& boolean() const { return boolean_; }

  /// Sets a registered parameter as the engine does; false when the name is unknown.
  bool setDecimal(const std::string& name, double value) { return Set(decimal_, name, value); }
  bool setBoolean(const std::string& name, bool value) { return Set(boolean_, name, value); }

 private:
  template <class T>
  static bool Set(std::map<std::string, T*>& table, const std::string& name, T value) {
    const auto found = table.find(name);
    if (found == table.end()) return false;
    *found->second = value;
    return true;
  }

  std::map<std::string, double*> decimal_;
  std::map<std::string, bool*> boolean_;
};

}  // namespace xabsl
