#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/keydecode.h"
#include "platform/web/screen_writer.h"

// Every EM_JS and EM_ASYNC_JS function below that reaches the page calls one
// member of Module.tavWeb, whose contract is written once in web/page/seam.js
// (the test web_seam fails on a member called here that it does not declare).

// seam.js: write.
EM_JS(void, tav_web_js_write, (const char* text, int length), {
    Module.tavWeb.write(UTF8ToString(text, length));
});

// seam.js: takeInput. Moves what the page's terminal sent into `buffer` as
// UTF-8: whole characters, at most `size` bytes, no terminator. Returns the
// number of bytes; what does not fit waits for the next call.
EM_JS(int, tav_web_js_take_input, (char* buffer, int size), {
    return Module.tavWeb.takeInput(buffer, size);
});

// seam.js: waitInput.
EM_ASYNC_JS(void, tav_web_js_wait_input, (int timeoutMs), {
    await Module.tavWeb.waitInput(timeoutMs);
});

// seam.js: sleep.
EM_ASYNC_JS(void, tav_web_js_sleep, (int ms), {
    await Module.tavWeb.sleep(ms);
});

// seam.js: prepareFiles.
EM_ASYNC_JS(void, tav_web_js_prepare_files, (const char* saves, const char* puzzles, const char* bundled), {
    await Module.tavWeb.prepareFiles({
        saves: UTF8ToString(saves),
        puzzles: UTF8ToString(puzzles),
        bundled: UTF8ToString(bundled),
    });
});

// seam.js: keepFiles. Writes into `reason` (`size` bytes with its
// terminator) an empty text when the files are kept, else why not.
EM_ASYNC_JS(void, tav_web_js_keep_files, (char* reason, int size), {
    stringToUTF8(await Module.tavWeb.keepFiles(), reason, size);
});

// seam.js: refreshFiles.
EM_ASYNC_JS(void, tav_web_js_refresh_files, (), {
    await Module.tavWeb.refreshFiles();
});

// seam.js: realTones. 0 not known yet, 1 yes, 2 no: the values of RealTones.
EM_JS(int, tav_web_js_real_tones, (), { return Module.tavWeb.realTones(); });

// seam.js: inputExpected, with the name of the InputKind (in its order).
EM_JS(void, tav_web_js_input_expected, (int kind), {
    Module.tavWeb.inputExpected(['keys', 'text', 'character', 'yesno', 'number'][kind] || 'keys');
});

// seam.js: suspendedMs.
EM_JS(double, tav_web_js_suspended_ms, (), { return Module.tavWeb.suspendedMs(); });

// seam.js: toneOn, toneOff, bell, print and ended.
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
// A double, because the milliseconds since 1970 do not fit a 32-bit int.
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
    // The time the page was hidden (another tab in front, the window
    // minimised): the players could not see the screen then.
    int64_t suspendedMs() override { return static_cast<int64_t>(tav_web_js_suspended_ms()); }
    void sleepMs(int ms) override {
        if (ms > 0) tav_web_js_sleep(ms);
    }
    void toneOn(int frequencyHz, ToneKind) override { tav_web_js_tone_on(frequencyHz); }
    void toneOff() override { tav_web_js_tone_off(); }
    void bell() override { tav_web_js_bell(); }
    RealTones realTones() override {
        const int answer = tav_web_js_real_tones();
        if (answer == static_cast<int>(RealTones::Yes)) return RealTones::Yes;
        if (answer == static_cast<int>(RealTones::No)) return RealTones::No;
        return RealTones::NotKnownYet;
    }
    bool hasMouse() override { return true; }
    VideoMode initialVideoMode() override { return VideoColour; }
    void setRendering(VideoMode videoMode, bool direct) override {
        writer_.setVideoMode(videoMode);
        direct_ = direct;
    }
    std::string keepWrittenFiles() override {
        char reason[256];
        tav_web_js_keep_files(reason, static_cast<int>(sizeof reason));
        return reason;
    }
    void refreshStoredFiles() override { tav_web_js_refresh_files(); }
    void inputExpected(InputKind kind) override {
        static_assert(static_cast<int>(InputKind::Number) == 4, "the names in tav_web_js_input_expected");
        tav_web_js_input_expected(static_cast<int>(kind));
    }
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

// Built at the first call; later calls return the same object with its decoder and screen state.
Backend& webBackend() {
    static WebBackend backend;
    return backend;
}

void prepareWebFiles(const WebFolders& folders) {
    tav_web_js_prepare_files(folders.saves.c_str(), folders.userPuzzles.c_str(), folders.bundledPuzzles.c_str());
}
