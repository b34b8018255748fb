#pragma once

namespace platform::nn {

// How an interpreter should run. Only the CPU exists here: asking for the GPU, NNAPI or
// Hexagon is recorded (so callers and tests can see the choice) and logs that the CPU runs
// instead.
class InterpreterOptions {
public:
    // CPU threads for one Invoke; 1 runs on the calling thread alone. Clamped to 1..64.
    int threads = 1;

    void AddGpuDelegate();
    void AddHexagonDelegate();
    void SetUseNNAPI(bool use);

    bool HasGpuDelegate() const { return gpuDelegate_; }
    bool HasHexagonDelegate() const { return hexagonDelegate_; }
    bool UseNNAPI() const { return useNNAPI_; }

private:
    bool gpuDelegate_ = false;
    bool hexagonDelegate_ = false;
    bool useNNAPI_ = false;
};

}  // namespace platform::nn
