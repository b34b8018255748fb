// Times one network on the CPU interpreter, the way scripts/network-times compares it with another
// runtime: the input is i % 251 / 250 for every element, 5 warm-up runs, then ITERS timed runs.
//   network_time_bench MODEL.tflite THREADS [ITERS [OUTPUTS]] [--dump PREFIX] [--compare PREFIX] [--two] [--steps]
// prints "median M min A max B n ITERS threads T" in milliseconds. --two times two inputs instead
// (two players' landmark runs), three ways, each a median: side by side on two interpreters of
// THREADS / 2 threads (the second on a thread started per run, as the pose detector does), as
// one batch of two on one interpreter of THREADS, and one after the other on that interpreter;
// "cpu" is the mean CPU time of all the process's threads per run. OUTPUTS (e.g. 0,1) computes
// only those outputs. --dump writes each computed output as PREFIX.N.f32 (raw float32);
// --compare reads such files and prints the largest difference of each output, absolute and
// relative to the larger of 1 and the value (exit 1 when that exceeds 1e-3: landmark outputs are
// pixel positions in the hundreds), so a change can be checked against the results of an
// earlier build or of another runtime on the same input. --steps also prints each planned step's
// mean time over the timed runs, its share and its convolutions' GFLOP/s.

#include "platform/nn/Interpreter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::size_t Elements(const platform::nn::TensorInfo& info) {
    std::size_t count = 1;
    for (int dim : info.shape) count *= static_cast<std::size_t>(dim);
    return count;
}

double Median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0.0 : ms[ms.size() / 2];
}

double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// Wall time of one run; its CPU time (all threads, waiting workers' spins included) is added to cpu.
template <typename Run>
double TimeMs(Run&& run, double& cpu) {
    const double cpuStart = ProcessCpuMs();
    const auto start = std::chrono::steady_clock::now();
    run();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    cpu += ProcessCpuMs() - cpuStart;
    return ms;
}

// Two inputs three ways, rounds interleaved so that load on the machine falls on all three alike.
int TimeTwo(const std::vector<std::uint8_t>& model, int threads, int iters, const std::vector<int>& outputs) {
    auto make = [&](int count, int batch) {
        platform::nn::InterpreterOptions options;
        options.threads = count;
        auto net = std::make_unique<platform::nn::Interpreter>(model, options);
        if (!outputs.empty()) net->ComputeOnlyOutputs(outputs);
        if (batch > 1) net->SetMaxBatchSize(batch);
        net->AllocateTensors();
        return net;
    };
    const int half = std::max(1, threads / 2);
    auto first = make(half, 1), second = make(half, 1), batched = make(threads, 2);
    std::vector<float> input(Elements(first->GetInputTensorInfo(0)));
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<float>(i % 251) / 250.0f;
    first->SetInputTensorData(0, input);
    second->SetInputTensorData(0, input);
    batched->SetInputTensorData(0, 0, input);
    batched->SetInputTensorData(0, 1, input);
    auto sideBySide = [&] {
        std::thread other([&] { second->Invoke(); });
        first->Invoke();
        other.join();
    };
    auto batch = [&] { batched->Invoke(2); };
    auto inTurn = [&] {
        batched->Invoke(1);
        batched->Invoke(1);
    };
    for (int i = 0; i < 5; ++i) sideBySide(), batch(), inTurn();
    std::vector<double> side, batchMs, turn;
    double sideCpu = 0.0, batchCpu = 0.0, turnCpu = 0.0;
    for (int i = 0; i < iters; ++i) {
        side.push_back(TimeMs(sideBySide, sideCpu));
        batchMs.push_back(TimeMs(batch, batchCpu));
        turn.push_back(TimeMs(inTurn, turnCpu));
    }
    const double n = std::max(1, iters);
    std::printf("side by side on two interpreters of %d threads: median %.3f cpu %.3f\n", half, Median(side), sideCpu / n);
    std::printf("one batch of two on one interpreter of %d threads: median %.3f cpu %.3f\n", threads, Median(batchMs),
                batchCpu / n);
    std::printf("one after the other on one interpreter of %d threads: median %.3f cpu %.3f\n", threads, Median(turn),
                turnCpu / n);
    return 0;
}

// Mean time of each step over the timed runs, its share of the whole and its convolutions' rate.
void PrintSteps(const std::vector<platform::nn::Interpreter::StepTime>& steps) {
    double total = 0.0;
    for (const auto& step : steps) total += step.invokes ? step.milliseconds / step.invokes : 0.0;
    std::printf("step runner      ms  share  GFLOP/s  operators  input -> output\n");
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto& step = steps[i];
        const double ms = step.invokes ? step.milliseconds / step.invokes : 0.0;
        const std::string rate = step.flops > 0.0 && ms > 0.0 ? std::to_string(static_cast<int>(step.flops / ms / 1e6)) : "-";
        std::printf("%4zu %-7s %7.3f %5.1f%% %8s  %s  %s -> %s\n", i, step.runner.c_str(), ms, total > 0.0 ? 100.0 * ms / total : 0.0,
                    rate.c_str(), step.operators.c_str(), step.input.c_str(), step.output.c_str());
    }
    std::printf("steps total %.3f ms\n", total);
}

int Usage() {
    std::fprintf(stderr, "usage: network_time_bench MODEL.tflite THREADS [ITERS [OUTPUTS]] [--dump PREFIX] [--compare PREFIX] [--two] [--steps]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    std::string dumpPrefix, comparePrefix;
    bool two = false, steps = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--dump" || arg == "--compare") && i + 1 < argc) (arg == "--dump" ? dumpPrefix : comparePrefix) = argv[++i];
        else if (arg == "--two") two = true;
        else if (arg == "--steps") steps = true;
        else positional.push_back(arg);
    }
    if (positional.size() < 2 || positional.size() > 4) return Usage();
    try {
        const std::vector<std::uint8_t> model = ReadBytes(positional[0]);
        if (model.empty()) {
            std::fprintf(stderr, "network_time_bench: cannot read %s\n", positional[0].c_str());
            return 1;
        }
        platform::nn::InterpreterOptions options;
        options.threads = std::stoi(positional[1]);
        const int iters = positional.size() > 2 ? std::stoi(positional[2]) : 30;
        std::vector<int> outputs;
        if (positional.size() > 3) {
            std::stringstream list(positional[3]);
            for (std::string item; std::getline(list, item, ',');) outputs.push_back(std::stoi(item));
        }
        if (two) return TimeTwo(model, options.threads, iters, outputs);
        platform::nn::Interpreter net(model, options);
        if (!outputs.empty()) {
            net.ComputeOnlyOutputs(outputs);
        } else {
            for (int o = 0; o < net.GetOutputTensorCount(); ++o) outputs.push_back(o);
        }
        net.AllocateTensors();
        std::vector<float> input(Elements(net.GetInputTensorInfo(0)));
        for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<float>(i % 251) / 250.0f;
        net.SetInputTensorData(0, input);
        net.Invoke();

        bool mismatch = false;
        for (int o : outputs) {
            std::vector<float> result(Elements(net.GetOutputTensorInfo(o)));
            net.GetOutputTensorData(o, result);
            const std::string suffix = "." + std::to_string(o) + ".f32";
            if (!dumpPrefix.empty()) {
                std::ofstream(dumpPrefix + suffix, std::ios::binary)
                    .write(reinterpret_cast<const char*>(result.data()), static_cast<std::streamsize>(result.size() * sizeof(float)));
            }
            if (!comparePrefix.empty()) {
                const std::vector<std::uint8_t> bytes = ReadBytes(comparePrefix + suffix);
                if (bytes.size() != result.size() * sizeof(float)) {
                    std::printf("output %d: %s%s holds %zu bytes, expected %zu\n", o, comparePrefix.c_str(), suffix.c_str(),
                                bytes.size(), result.size() * sizeof(float));
                    mismatch = true;
                    continue;
                }
                std::vector<float> expected(result.size());
                std::copy(bytes.begin(), bytes.end(), reinterpret_cast<std::uint8_t*>(expected.data()));
                double worst = 0.0, worstScaled = 0.0;
                for (std::size_t i = 0; i < result.size(); ++i) {
                    const double d = std::fabs(static_cast<double>(result[i]) - expected[i]);
                    const double scaled = d / std::max(1.0, std::fabs(static_cast<double>(expected[i])));
                    // A NaN on either side counts as the worst.
                    if (!(d <= worst)) worst = d;
                    if (!(scaled <= worstScaled)) worstScaled = scaled;
                }
                std::printf("output %d: max difference %.3g (%.3g of max(1, |value|)) over %zu values\n", o, worst,
                            worstScaled, result.size());
                if (!(worstScaled <= 1e-3)) mismatch = true;
            }
        }

        for (int i = 0; i < 5; ++i) net.Invoke();
        if (steps) net.SetStepTiming(true);
        std::vector<double> ms;
        for (int i = 0; i < iters; ++i) {
            const auto start = std::chrono::steady_clock::now();
            net.SetInputTensorData(0, input);
            net.Invoke();
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        if (!ms.empty()) {
            std::sort(ms.begin(), ms.end());
            std::printf("median %.3f min %.3f max %.3f n %d threads %d\n", ms[ms.size() / 2], ms.front(), ms.back(), iters,
                        net.ThreadCount());
        }
        if (steps) PrintSteps(net.StepTimes());
        return mismatch ? 1 : 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "network_time_bench: %s\n", error.what());
        return 1;
    }
}
