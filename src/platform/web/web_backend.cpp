#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/keydecode.h"
#include "platform/web/screen_writer.h"

// The page's side, in page.js: Module.tavWeb.
EM_JS(void, tav_web_js_write, (const char* text, int length), {
    Module.tavWeb.write(UTF8ToString(text, length));
});

// Moves what the page's terminal sent into `buffer` as UTF-8: whole
// characters, at most `size` bytes, no terminator. Returns the number of
// bytes; what does not fit waits for the next call.
EM_JS(int, tav_web_js_take_input, (char* buffer, int size), {
    return Module.tavWeb.takeInput(buffer, size);
});

EM_ASYNC_JS(void, tav_web_js_wait_input, (int timeoutMs), {
    await Module.tavWeb.waitInput(timeoutMs);
});

EM_ASYNC_JS(void, tav_web_js_sleep, (int ms), {
    await Module.tavWeb.sleep(ms);
});

EM_ASYNC_JS(int, tav_web_js_keep_files, (), {
    return (await Module.tavWeb.keepFiles()) ? 1 : 0;
});

EM_ASYNC_JS(void, tav_web_js_refresh_files, (), {
    await Module.tavWeb.refreshFiles();
});

EM_JS(void, tav_web_js_tone_on, (int frequencyHz), { Module.tavWeb.toneOn(frequencyHz); });
EM_JS(void, tav_web_js_tone_off, (), { Module.tavWeb.toneOff(); });
EM_JS(void, tav_web_js_bell, (), { Module.tavWeb.bell(); });
EM_JS(void, tav_web_js_print, (const char* text, int isError), {
    Module.tavWeb.print(UTF8ToString(text), isError !== 0);
});
EM_JS(void, tav_web_js_ended, (int status), { Module.tavWeb.ended(status); });

// The end of the program: a wait that nothing resolves. Unlike the
// runtime's exit, it throws nothing out of a resumed wait, and nothing runs
// after it.
EM_ASYNC_JS(void, tav_web_js_stop, (), {
    await new Promise(function() {});
});
EM_JS(double, tav_web_js_calendar_ms, (), { return Date.now(); });

namespace {

// The page's terminal modes are taken back at the end, so that the end box
// is not answered with mouse reports.
constexpr const char* WebTerminalClosing = "\x1b[?1000l\x1b[?1006l\x1b[0m";

class WebBackend final : public Backend {
public:
    bool open(std::string&) override {
        if (!open_) write(WebTerminalOpening);
        open_ = true;
        writer_.invalidate();
        return true;
    }
    void close() override {
        if (open_) write(WebTerminalClosing);
        open_ = false;
    }
    void printStdout(const char* text) override { tav_web_js_print(text, 0); }
    void printStderr(const char* text) override { tav_web_js_print(text, 1); }
    bool present(const Screen& screen, int cursorColumn, int cursorRow, CursorShape cursorShape) override {
        write(writer_.update(screen, cursorColumn, cursorRow, cursorShape, !direct_));
        return true;
    }
    InputEvent pollInput() override {
        readAvailable();
        decoder_.expire(monotonicMs());
        InputEvent event;
        if (!decoder_.next(event)) event.kind = InputEvent::None;
        return event;
    }
    void waitInput(int timeoutMs) override {
        readAvailable();
        if (decoder_.hasInput()) return;
        // A lone Escape is decided after the decoder's delay: wake for it.
        int decision = decoder_.msUntilDecision(monotonicMs());
        if (decision >= 0) timeoutMs = timeoutMs < 0 ? decision : std::min(timeoutMs, decision);
        tav_web_js_wait_input(timeoutMs);
    }
    int64_t monotonicMs() override { return static_cast<int64_t>(emscripten_get_now()); }
    int64_t calendarMs() override { return static_cast<int64_t>(tav_web_js_calendar_ms()); }
    int64_t suspendedMs() override { return 0; }
    void sleepMs(int ms) override {
        if (ms > 0) tav_web_js_sleep(ms);
    }
    void toneOn(int frequencyHz, ToneKind) override { tav_web_js_tone_on(frequencyHz); }
    void toneOff() override { tav_web_js_tone_off(); }
    void bell() override { tav_web_js_bell(); }
    bool hasMouse() override { return true; }
    VideoMode initialVideoMode() override { return VideoColour; }
    void setRendering(VideoMode videoMode, bool direct) override {
        writer_.setVideoMode(videoMode);
        direct_ = direct;
    }
    std::string keepWrittenFiles() override { return tav_web_js_keep_files() ? std::string() : StorageRefusal; }
    void refreshStoredFiles() override { tav_web_js_refresh_files(); }
    [[noreturn]] void endProgram(int status) override {
        close();
        tav_web_js_ended(status);
        tav_web_js_stop();
        __builtin_unreachable();
    }

private:
    static void write(const std::string& text) {
        if (!text.empty()) tav_web_js_write(text.data(), static_cast<int>(text.size()));
    }

    void readAvailable() {
        char bytes[1024];
        int length = tav_web_js_take_input(bytes, sizeof bytes);
        if (length > 0)
            decoder_.feed(reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(length), monotonicMs());
    }

    bool open_ = false;
    bool direct_ = true;
    WebScreenWriter writer_;
    KeyDecoder decoder_{true};
};

}  // namespace

Backend& webBackend() {
    static WebBackend backend;
    return backend;
}
