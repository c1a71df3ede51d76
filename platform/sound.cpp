/*
 * Plays generated tones through a QAudioSink and WAV files through a QSoundEffect, both on a
 * thread of their own. Calls that change what is heard queue a lambda to that thread, where the Qt
 * audio objects are created and used. A mutex guards the engine's pointers, while atomics hold the
 * device state, volume and playing flag, so queries answer without visiting the sound thread. The
 * engine starts on first need and is torn down with the application object, after which it can
 * start afresh.
 */
#include "platform/sound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <cmath>
#include <future>
#include <mutex>

#include "platform/paths.h"
#include "platform/threads.h"

namespace plat {

namespace {

// Every multimedia object lives on one sound thread with its own event loop, so that the
// worker can beep without waiting on the GUI thread and a stuck device blocks nobody.
struct Engine {
    QThread* thread = nullptr;
    QObject* context = nullptr;  // lives on `thread`; parent of the sinks and the effect
    QAudioSink* beepSink = nullptr;
    QSoundEffect* effect = nullptr;
};

std::mutex g_mutex;
Engine g_engine;
std::atomic<int> g_available{-1};  // -1 not probed yet
std::atomic<bool> g_wavPlaying{false};
std::atomic<int> g_volume{100};

// Takes the pointers out under the lock but deletes after releasing it, since a dying sink may
// emit a signal whose handler locks the same mutex. The context and its children have to be
// deleted on their own thread while its event loop still runs, hence the wait before quit().
void shutdownEngine() {
    QThread* thread = nullptr;
    QObject* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        thread = g_engine.thread;
        context = g_engine.context;
        g_engine = Engine{};
    }
    if (!thread) return;
    std::promise<void> deleted;
    std::future<void> done = deleted.get_future();
    queuedCall(context, [context, &deleted] {
        delete context;
        deleted.set_value();
    });
    done.wait();
    thread->quit();
    thread->wait(2000);
    delete thread;
    // Back to not probed, so that a beep or WAV under a later application object probes again.
    g_available = -1;
    g_wavPlaying = false;
}

// The sound thread's context object, started on first use; nullptr without an application.
QObject* engineContext() {
    if (!QCoreApplication::instance()) return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_engine.thread) {
        g_engine.thread = new QThread;
        g_engine.thread->setObjectName("sound");
        g_engine.context = new QObject;
        g_engine.context->moveToThread(g_engine.thread);
        g_engine.thread->start();
        qAddPostRoutine(shutdownEngine);
    }
    return g_engine.context;
}

// Runs on the sound thread.
bool probeDevice() {
    return !QMediaDevices::defaultAudioOutput().isNull();
}

QByteArray makeTone(const QAudioFormat& fmt, int frequencyHz, int durationMs) {
    const int rate = fmt.sampleRate() > 0 ? fmt.sampleRate() : 44100;
    const int channels = fmt.channelCount() > 0 ? fmt.channelCount() : 1;
    // The product is taken in 64 bits because it can pass the int range before the division:
    // 384000 Hz for 10000 ms gives 3840000000.
    const int frames = static_cast<int>(static_cast<int64_t>(rate) * durationMs / 1000);
    const int bytesPerSample = fmt.bytesPerSample();
    QByteArray data(frames * channels * bytesPerSample, 0);
    const int ramp = std::max(1, rate / 200);  // 5 ms fade against clicks
    char* out = data.data();
    for (int i = 0; i < frames; ++i) {
        double env = 0.5;
        // The peak is half of full scale, and the two fades multiply where they overlap. A 5 ms
        // tone at 44100 Hz has 220 frames and a ramp of 220, so frame 110 gets 0.5 * 0.5 * 0.5 =
        // 0.125.
        if (i < ramp) env *= static_cast<double>(i) / ramp;
        if (frames - i < ramp) env *= static_cast<double>(frames - i) / ramp;
        const double v = env * std::sin(2.0 * M_PI * frequencyHz * i / rate);
        for (int c = 0; c < channels; ++c) {
            switch (fmt.sampleFormat()) {
                // Unsigned samples rest at 128, the signed and float forms at 0.
                case QAudioFormat::UInt8:
                    *reinterpret_cast<uint8_t*>(out) = static_cast<uint8_t>(128 + v * 127);
                    break;
                case QAudioFormat::Int16: {
                    int16_t s = static_cast<int16_t>(v * 32767);
                    memcpy(out, &s, 2);
                    break;
                }
                case QAudioFormat::Int32: {
                    int32_t s = static_cast<int32_t>(v * 2147483647.0);
                    memcpy(out, &s, 4);
                    break;
                }
                case QAudioFormat::Float: {
                    float s = static_cast<float>(v);
                    memcpy(out, &s, 4);
                    break;
                }
                default:
                    break;
            }
            out += bytesPerSample;
        }
    }
    return data;
}

}  // namespace

bool soundStart() {
    QObject* ctx = engineContext();
    if (!ctx) return false;
    // Queueing to the own thread and then waiting for the answer would block forever, so a call
    // made on the sound thread probes directly.
    if (QThread::currentThread() == ctx->thread()) {
        g_available = probeDevice() ? 1 : 0;
    } else {
        std::promise<bool> probed;
        std::future<bool> ok = probed.get_future();
        queuedCall(ctx, [&probed] { probed.set_value(probeDevice()); });
        g_available = ok.get() ? 1 : 0;
    }
    return g_available == 1;
}

bool soundAvailable() {
    return g_available.load() == 1;
}

void beep(int frequencyHz, int durationMs) {
    if (frequencyHz <= 0 || durationMs <= 0) return;
    // The first beep waits here for the probe. A recorded 0 is not probed again; only another
    // soundStart() does that.
    if (g_available.load() == -1) soundStart();
    if (g_available.load() != 1) return;
    QObject* ctx = engineContext();
    if (!ctx) return;
    // The cap bounds the tone buffer: ten seconds of mono 16-bit samples at 44100 Hz take 882000
    // bytes.
    durationMs = std::min(durationMs, 10000);
    queuedCall(ctx, [ctx, frequencyHz, durationMs] {
        const QAudioDevice dev = QMediaDevices::defaultAudioOutput();
        if (dev.isNull()) return;
        QAudioFormat fmt;
        fmt.setSampleRate(44100);
        fmt.setChannelCount(1);
        fmt.setSampleFormat(QAudioFormat::Int16);
        if (!dev.isFormatSupported(fmt)) fmt = dev.preferredFormat();
        if (fmt.bytesPerSample() <= 0) return;

        QAudioSink* previous = nullptr;
        {
            // The pointer is cleared before the old sink is stopped, so that sink's own finish
            // handler finds itself replaced and returns, leaving the cleanup to the code below.
            std::lock_guard<std::mutex> lock(g_mutex);
            previous = g_engine.beepSink;
            g_engine.beepSink = nullptr;
        }
        // A new beep cuts the one still sounding. stop() emits stateChanged at once, so it is
        // called outside the lock.
        if (previous) {
            previous->stop();
            previous->deleteLater();
        }
        auto* buffer = new QBuffer(ctx);
        buffer->setData(makeTone(fmt, frequencyHz, durationMs));
        buffer->open(QIODevice::ReadOnly);
        auto* sink = new QAudioSink(dev, fmt, ctx);
        // The sink reads from the buffer while it plays; as its child, the buffer lives exactly
        // until the sink is deleted.
        buffer->setParent(sink);
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            // Registered before start(), because finish acts only on the sink stored here. The
            // state signal and the timer can both call it, and the first call clears the pointer
            // for the rest.
            g_engine.beepSink = sink;
        }
        auto finish = [sink] {
            {
                std::lock_guard<std::mutex> lock(g_mutex);
                if (g_engine.beepSink != sink) return;  // already finished or replaced
                g_engine.beepSink = nullptr;
            }
            sink->stop();
            sink->deleteLater();
        };
        QObject::connect(sink, &QAudioSink::stateChanged, sink, [finish](QAudio::State s) {
            if (s == QAudio::IdleState || s == QAudio::StoppedState) finish();
        });
        // A device that never drains must not keep the sink forever.
        QTimer::singleShot(durationMs + 1000, sink, finish);
        sink->start(buffer);
    });
}

bool playWav(const std::string& path, bool loop) {
    const std::string file = resolvePath(path);
    if (!fileExists(file)) return false;
    if (g_available.load() == -1) soundStart();
    if (g_available.load() != 1) return false;
    QObject* ctx = engineContext();
    if (!ctx) return false;
    // Set before queueing, so wavPlaying() can answer true before the sound thread has begun. The
    // effect's signals correct it later, also when the file fails to load; the true returned below
    // means queued, not heard.
    g_wavPlaying = true;
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file));
    queuedCall(ctx, [ctx, url, loop] {
        QSoundEffect* effect = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            if (!g_engine.effect) {
                g_engine.effect = new QSoundEffect(ctx);
                QSoundEffect* e = g_engine.effect;
                QObject::connect(e, &QSoundEffect::playingChanged, e, [e] { g_wavPlaying = e->isPlaying(); });
                QObject::connect(e, &QSoundEffect::statusChanged, e, [e] {
                    if (e->status() == QSoundEffect::Error) g_wavPlaying = false;
                });
            }
            effect = g_engine.effect;
        }
        effect->stop();
        effect->setSource(url);
        effect->setLoopCount(loop ? QSoundEffect::Infinite : 1);
        // Read when the lambda runs, so a volume set after the call to playWav can still count. 50
        // percent becomes 0.5.
        effect->setVolume(g_volume.load() / 100.0f);
        effect->play();
    });
    return true;
}

void stopWav() {
    QObject* ctx = engineContext();
    g_wavPlaying = false;
    if (!ctx) return;
    queuedCall(ctx, [] {
        QSoundEffect* effect = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            // The pointer stays valid after the lock is released: the effect is deleted with the
            // context on this same thread, so not while this lambda runs.
            effect = g_engine.effect;
        }
        if (effect) effect->stop();
    });
}

bool wavPlaying() {
    return g_wavPlaying.load();
}

void setWavVolume(int percent) {
    // Stored first, so the value is kept even without an application and reaches the next WAV. 130
    // becomes 100 and -5 becomes 0. Beeps do not use it.
    g_volume = std::clamp(percent, 0, 100);
    QObject* ctx = engineContext();
    if (!ctx) return;
    queuedCall(ctx, [] {
        QSoundEffect* effect = nullptr;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            effect = g_engine.effect;
        }
        if (effect) effect->setVolume(g_volume.load() / 100.0f);
    });
}

int wavVolume() {
    return g_volume.load();
}

}  // namespace plat
