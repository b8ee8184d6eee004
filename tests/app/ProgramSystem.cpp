#include "ProgramSystem.h"

#include <cstdlib>
#include <string>
#include <utility>

namespace {

struct LinuxSystem : ProgramSystem {
  LinuxSystem() {
    name = "X11";
    program = PRYN_EXE;
    programWithoutPicture = PRYN_EXE_WITHOUT_PICTURE;
    pictureFile = PRYN_PICTURE;
    holdsDevice = true;
  }

  std::unique_ptr<RunningProgram> Launch(const std::string& executable, const std::string& display, double scale,
                                         std::vector<std::string> environment) const override {
    if (scale != 1.0) {
      std::string factor = std::to_string(scale);
      factor.erase(factor.find_last_not_of('0') + 1);  // "1.500000" -> "1.5"
      if (factor.back() == '.') factor.pop_back();
      environment.push_back("QT_SCALE_FACTOR=" + factor);
    }
    return std::make_unique<RunningProgram>(executable, display, environment);
  }
};

#ifdef PRYN_WINDOWS_EXE
// Runs scripts/wine-run with its arguments and no display; true when it succeeded.
bool WineRun(const std::string& arguments) {
  return std::system(("DISPLAY= '" + std::string(PRYN_WINE_RUN) + "' " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

struct WineSystem : ProgramSystem {
  WineSystem() {
    name = "Wine";
    program = PRYN_WINDOWS_EXE;
    programWithoutPicture = PRYN_WINDOWS_EXE_WITHOUT_PICTURE;
    pictureFile = PRYN_WINDOWS_PICTURE;
    // Wine starts its own services with the first program; the prefix is made before.
    startTimeoutMs = 60000;
    frameTimeoutMs = 10000;
    placesWindow = false;
    leftmostX = -3;
    lineEnd = "\r\n";
    plantedD2D1 = PRYN_WINDOWS_PLANTED_D2D1;
  }

  std::unique_ptr<RunningProgram> Launch(const std::string& executable, const std::string& display, double scale,
                                         std::vector<std::string> environment) const override {
    // Wine processes left by programs run without a display (the prefix's set-up, the
    // unit tests) would give this test's programs a default screen size: they go first.
    // What an earlier test process wrote into the prefix and could not put back (it was
    // ended by a time-out, say) is undone before this one's first program.
    static const bool prepared = WineRun("--prepare") && WineRun("--reset");
    (void)prepared;  // without a prefix the program shows no window, which the test reports
    WineRun("--kill");
    // The screen's density is the prefix's LogPixels, read by programs started after
    // it is set; Wine's desktop process must not outlive the change.
    if (scale != 1.0) {
      WineRun("reg add 'HKCU\\Control Panel\\Desktop' /v LogPixels /t REG_DWORD /d " +
              std::to_string(static_cast<int>(96 * scale)) + " /f");
      WineRun("--kill");
      densityChanged_ = true;
    }
    return std::make_unique<RunningProgram>(PRYN_WINE_RUN, display, std::move(environment),
                                            std::vector<std::string>{executable});
  }

  // Every Wine process of the prefix ends with the test: the next test has another X
  // server, and Wine's desktop process would still be tied to this one.
  void AfterRun() const override {
    WineRun("--kill");
    if (densityChanged_) {
      WineRun("reg delete 'HKCU\\Control Panel\\Desktop' /v LogPixels /f");
      WineRun("--kill");
      densityChanged_ = false;
    }
  }

 private:
  mutable bool densityChanged_ = false;
};
#endif

const LinuxSystem& Linux() {
  static const LinuxSystem system;
  return system;
}

}  // namespace

const ReferencePicture& ProgramSystem::Picture() const {
  if (!picture_) picture_ = std::make_unique<ReferencePicture>(pictureFile);
  return *picture_;
}

const std::vector<const ProgramSystem*>& ProgramSystems() {
  static const std::vector<const ProgramSystem*> systems = [] {
    std::vector<const ProgramSystem*> all{&Linux()};
#ifdef PRYN_WINDOWS_EXE
    static const WineSystem wine;
    all.push_back(&wine);
#endif
    return all;
  }();
  return systems;
}

std::vector<const ProgramSystem*> Direct2DSystems() {
  std::vector<const ProgramSystem*> systems;
  for (const ProgramSystem* system : ProgramSystems())
    if (!system->plantedD2D1.empty()) systems.push_back(system);
  return systems;
}

std::vector<const ProgramSystem*> QtSystems() { return {&Linux()}; }

std::vector<StartupErrorCase> StartupErrorCases() {
  std::vector<StartupErrorCase> cases;
  for (const ProgramSystem* system : ProgramSystems())
    cases.push_back({system, "MissingPicture", system->programWithoutPicture, "Resource PRYNIMG not found"});
  cases.push_back({&Linux(), "UnknownFormProperty", PRYN_EXE_BAD_FORM,
                   "Error in form resource TFORM3, line 24: Property Wobble does not exist"});
  return cases;
}
