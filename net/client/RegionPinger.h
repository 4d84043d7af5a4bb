#pragma once
// Measures the round trip to the relay of every region before a connection
// with no fixed region, so the client can take the closest one. Each relay is
// reached over a short connection of its own that only pings (the relay answers
// pings before any sign-in) and is closed when it has its samples.
#include <memory>
#include <string>
#include <vector>

#include "net/client/RelayRegions.h"
#include "net/transport/ClientTransport.h"

namespace hw {

class RegionPinger {
 public:
  struct Sample {
    std::string code;
    int pingMs = -1;  ///< Lowest round trip measured; -1 when the relay did not answer.
  };

  /// Pings taken from each relay; the lowest counts.
  static constexpr int kPingsPerRegion = 3;
  /// Real seconds the whole measurement may take; a relay still silent then is left out.
  static constexpr double kTimeoutSeconds = 2.0;

  RegionPinger();
  ~RegionPinger();
  RegionPinger(const RegionPinger&) = delete;
  RegionPinger& operator=(const RegionPinger&) = delete;

  /// Starts pinging `regions` at real time `now` (seconds).
  void Start(const std::vector<const RelayRegions::Entry*>& regions, double now);
  /// Handles what arrived; true once every relay is measured or the time is up.
  bool Poll(double now);
  bool running() const { return running_; }
  /// Stops measuring (closing the probes); Best() keeps what was measured.
  void Cancel() { Finish(); }
  /// The code with the lowest ping (the earlier listed on a tie); empty when none answered.
  std::string Best() const;
  const std::vector<Sample>& samples() const { return samples_; }

 private:
  struct Probe;
  void PollProbe(Probe& probe, double now);
  void Finish();

  std::vector<std::unique_ptr<Probe>> probes_;
  std::vector<Sample> samples_;
  double deadline_ = 0.0;
  bool running_ = false;
};

}  // namespace hw
