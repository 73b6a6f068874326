/*
 * Runs a pool of worker threads over a list of image paths, decoding each file into a job slot
 * that DecodeImageFile later claims through Take. A shared cursor under one mutex hands out queued
 * jobs in list order. A condition variable wakes callers waiting on a job that a worker is still
 * decoding. Start always stops the previous run first, and one global instance serves all callers.
 */
#include "platform/ImagePredecoder.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/system/ResourcePath.h"
#include "platform/ImageFormats.h"

namespace {

// At most one worker a core, leaving one core to the GL thread.
constexpr unsigned kMaxWorkers = 7;

struct Job {
    // Queued until a worker or Take claims it, Running while a worker decodes it, Done once the
    // result is stored, and Taken after it is handed over; Take and the workers then ignore it.
    enum class State { Queued, Running, Done, Taken };
    std::string path;
    State state = State::Queued;
    DecodedImage image;
    bool ok = false;
    std::string message;
};

class Predecoder {
public:
    ~Predecoder() { Stop(); }

    void Start(const std::vector<std::string>& paths) {
        Stop();
        m_jobs.resize(paths.size());
        for (size_t i = 0; i < paths.size(); ++i) {
            m_jobs[i].path = paths[i];
        }
        // hardware_concurrency may report 0, so at least two cores are assumed. With 4 cores and
        // 20 paths this starts min(3, 7, 20) = 3 workers; an empty list starts none.
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        const size_t workers = std::min<size_t>({cores - 1, kMaxWorkers, m_jobs.size()});
        for (size_t i = 0; i < workers; ++i) {
            m_workers.emplace_back([this] { Work(); });
        }
    }

    void Stop() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Workers see the flag when they next look for a job; one in the middle of a decode
            // finishes that file before join returns.
            m_stop = true;
        }
        for (std::thread& worker : m_workers) {
            worker.join();
        }
        m_workers.clear();
        for (Job& job : m_jobs) {
            // Only results still stored are freed; a taken job's image was reset to empty when it
            // was handed over.
            FreeDecodedImage(&job.image);
        }
        m_jobs.clear();
        m_next = 0;
        m_stop = false;
    }

    bool Take(const char* path, DecodedImage* image, bool* ok, std::string* message) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The first untaken job for the path is used, so a path listed twice can be taken twice.
        auto job = std::find_if(m_jobs.begin(), m_jobs.end(), [path](const Job& j) {
            return j.state != Job::State::Taken && j.path == path;
        });
        if (job == m_jobs.end()) {
            return false;
        }
        if (job->state == Job::State::Queued) {
            // No worker has reached it yet: this thread is the quickest to decode it.
            job->state = Job::State::Taken;
            lock.unlock();
            *ok = DecodeImageFileQuietly(path, image, message);
            return true;
        }
        m_done.wait(lock, [&job] { return job->state == Job::State::Done; });
        job->state = Job::State::Taken;
        *image = job->image;
        // Emptied so that Stop does not free pixels the caller now owns.
        job->image = DecodedImage();
        *ok = job->ok;
        *message = std::move(job->message);
        return true;
    }

private:
    void Work() {
        for (;;) {
            Job* job = nullptr;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Skips jobs that Take claimed while they were still queued.
                while (m_next < m_jobs.size() && m_jobs[m_next].state != Job::State::Queued) {
                    ++m_next;
                }
                if (m_stop || m_next == m_jobs.size()) {
                    return;
                }
                job = &m_jobs[m_next++];
                job->state = Job::State::Running;
            }
            DecodedImage image;
            std::string message;
            const bool ok = DecodeImageFileQuietly(job->path.c_str(), &image, &message);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                job->image = image;
                job->ok = ok;
                job->message = std::move(message);
                job->state = Job::State::Done;
            }
            // Notified after unlocking, and to all waiters, because several Take calls may be
            // waiting on different jobs.
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_done;
    std::vector<Job> m_jobs;  // not resized while workers run
    size_t m_next = 0;
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};

Predecoder g_predecoder;

}  // namespace

void StartImagePredecoding(const std::vector<std::string>& paths) {
    g_predecoder.Start(paths);
}

void PredecodeBundleImages(const char* const* names, int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        // A missing image is left to the texture loader, which caches it empty.
        if (const char* path = GetResourcePath(names[i], nullptr)) {
            paths.emplace_back(path);
        }
    }
    g_predecoder.Start(paths);
}

void StopImagePredecoding() {
    g_predecoder.Stop();
}

bool TakePredecodedImage(const char* path, DecodedImage* image, bool* ok, std::string* message) {
    return g_predecoder.Take(path, image, ok, message);
}
