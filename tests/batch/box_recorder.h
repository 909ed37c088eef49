// box_recorder.h: records the message boxes of the console layer and answers them.
#pragma once

#include "platform/console/console.h"

#include <functional>
#include <string>
#include <vector>

struct RecordedBox {
    std::string caption, text;
    UINT style = 0;
};

// While alive, every message box is recorded and answered with `answer`
// (IDOK unless changed).
class BoxRecorder {
  public:
    BoxRecorder() {
        win16console::SetAnswerer([this](const char *caption, const char *text, UINT style) {
            boxes.push_back({caption, text, style});
            if (onBox) {
                onBox(boxes.back());
            }
            return answer;
        });
    }
    ~BoxRecorder() { win16console::SetAnswerer({}); }
    BoxRecorder(const BoxRecorder &) = delete;
    BoxRecorder &operator=(const BoxRecorder &) = delete;

    std::vector<RecordedBox> boxes;
    int16_t answer = IDOK;
    // Called for each box while it is open.
    std::function<void(const RecordedBox &)> onBox;
};
