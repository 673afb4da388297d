#pragma once
// The process's resident memory at its peak, for tests that bound what a piece of
// work costs at its worst. Linux keeps the peak (VmHWM); writing 5 to
// /proc/self/clear_refs sets it back to what is resident now.

#include <cstddef>
#include <fstream>
#include <string>

namespace tarvelo::testing {

// The sanitizers' allocators hold freed blocks back for a while (AddressSanitizer's
// quarantine), so there the peak counts memory the code had already freed: a bound on
// it means nothing in those builds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool peaks_are_the_codes = false;
#else
inline constexpr bool peaks_are_the_codes = true;
#endif

class PeakMemory {
public:
    // Starts a measurement: the peak from here on, above what is resident now.
    PeakMemory()
    {
        std::ofstream("/proc/self/clear_refs") << "5";
        m_start = figure("VmHWM:");
    }

    // False when the peak could not be set back (the figures would mean nothing).
    bool usable() const { return m_start > 0 && m_start <= figure("VmRSS:") + (std::size_t(1) << 20); }

    // How far resident memory rose above its figure at the start, at its peak.
    std::size_t rise() const
    {
        auto const peak = figure("VmHWM:");
        return peak > m_start ? peak - m_start : 0;
    }

private:
    // A figure of /proc/self/status, in bytes (0 when absent).
    static std::size_t figure(std::string const& name)
    {
        std::ifstream status("/proc/self/status");
        std::string word;
        while (status >> word) {
            if (word == name) {
                std::size_t kib = 0;
                status >> kib;
                return kib << 10;
            }
        }
        return 0;
    }

    std::size_t m_start { 0 };
};

inline constexpr std::size_t mib = std::size_t(1) << 20;

}
