#pragma once
#include <functional>

class RunLoop;

// Where the tilt comes from on a desktop: keys or a game-controller stick
// standing in for the device's pitch.
class TiltSource {
public:
    virtual ~TiltSource() = default;
    virtual bool IsAvailable() const = 0;
    // Pitch in radians at monotonic time `now`.
    virtual double Pitch(double now) = 0;
};

// Device-motion updates: the tilt source's pitch delivered on the main run
// loop at a fixed interval. Without a source, motion is not available.
class MotionManager {
public:
    MotionManager(TiltSource* source, RunLoop* loop);
    ~MotionManager();
    MotionManager(const MotionManager&) = delete;
    MotionManager& operator=(const MotionManager&) = delete;

    bool isDeviceMotionAvailable() const;
    void setDeviceMotionUpdateInterval(double seconds) { m_interval = seconds; }
    double deviceMotionUpdateInterval() const { return m_interval; }
    void startDeviceMotionUpdates(std::function<void(double pitch)> handler);
    void stopDeviceMotionUpdates();

private:
    TiltSource* m_source;
    RunLoop* m_loop;
    double m_interval = 0.01;
    int m_timer = 0;
};
