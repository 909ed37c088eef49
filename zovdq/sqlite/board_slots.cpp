// board_slots.cpp: writing and reading a board slot's request and answer.
#include "zovdq/sqlite/board_slots.h"

#include "zovdq/names.h"

#include <atomic>
#include <cstring>

namespace zovdq::sqlite {

namespace {

// Copies bytes into a slot's field (an empty view may have no data at all).
void copy(char *to, std::string_view bytes) {
    if (!bytes.empty())
        std::memcpy(to, bytes.data(), bytes.size());
}

// The length is kept in one byte and is not checked here, so text must already fit its field: 300
// bytes would be copied whole and recorded as 44.
void put(char *to, uint8_t &length, std::string_view text) {
    copy(to, text);
    length = static_cast<uint8_t>(text.size());
}

// A slot keeps its booleans as plain bytes that can hold 0 to 255; only 0 and 1 pass.
bool flag(uint8_t value) {
    return value <= 1;
}

// A queue name as the library folds and checks it.
bool validQueue(const QueueName &queue) {
    // Parsing the text form again and comparing both parts refuses a name that parseQueue would
    // change, as well as one that it rejects. A NUL inside a name ends the C string early, so the
    // comparison fails then too.
    QueueName parsed;
    std::string text = queue.text();
    return parseQueue(text.c_str(), parsed).ok() && parsed.library == queue.library &&
           parsed.name == queue.name;
}

} // namespace

void writeRequest(const Job &job, BoardSlot &slot) {
    slot.op = job.send ? 1 : 2;
    // A send stores 0 whatever job.waits says. The relaxed store is atomic but orders none of the
    // plain writes around it.
    std::atomic_ref<uint8_t>(slot.waits).store(!job.send && job.waits, std::memory_order_relaxed);
    put(slot.library, slot.libraryLength, job.queue.library);
    put(slot.name, slot.nameLength, job.queue.name);
    put(slot.profile, slot.profileLength, job.profile);
    // The fields of the other kind keep whatever the slot held before, so a reader has to go by op
    // before it looks at order, room or dataLength.
    if (job.send) {
        slot.keyed = job.entry.keyed;
        slot.keyLength = static_cast<uint16_t>(job.entry.key.size());
        copy(slot.key, job.entry.key);
        slot.dataLength = static_cast<uint32_t>(job.entry.data.size());
        copy(slot.data, job.entry.data);
        slot.withSender = job.entry.sender != nullptr;
        if (job.entry.sender)
            std::memcpy(slot.sender, job.entry.sender->data(), job.entry.sender->size());
    } else {
        slot.keyed = job.take.keyed;
        slot.order = static_cast<uint8_t>(job.take.order);
        slot.keyLength = static_cast<uint16_t>(job.take.key.size());
        copy(slot.key, job.take.key);
        slot.room = job.take.room;
    }
}

bool readRequest(BoardSlot &slot, Job &job, const char *&what) {
    job = Job{};
    job.slot = &slot;
    // Set before the checks so that each bare return false below already has its reason; it means
    // nothing when the result is true.
    what = "a request of lengths or values that no poster writes";
    // These bounds come before the assigns below, which would otherwise read past the end of a
    // field.
    if ((slot.op != 1 && slot.op != 2) || !flag(slot.keyed) ||
        slot.libraryLength > sizeof slot.library || slot.nameLength > sizeof slot.name ||
        slot.profileLength > BoardSlot::kProfile || slot.keyLength > BoardSlot::kKey)
        return false;
    job.send = slot.op == 1;
    job.queue.library.assign(slot.library, slot.libraryLength);
    job.queue.name.assign(slot.name, slot.nameLength);
    job.profile.assign(slot.profile, slot.profileLength);
    if (!validQueue(job.queue)) {
        what = "a request for no valid queue name";
        return false;
    }
    // The remaining checks are split by kind because writeRequest fills dataLength and withSender
    // only for a send, and order only for a receive.
    if (job.send) {
        if (slot.dataLength > BoardSlot::kData || !flag(slot.withSender))
            return false;
        job.entry.keyed = slot.keyed;
        job.entry.key = std::string_view(slot.key, slot.keyLength);
        job.entry.data = std::string_view(slot.data, slot.dataLength);
        if (slot.withSender) {
            std::memcpy(job.sender.data(), slot.sender, job.sender.size());
            // The pointer leads into job itself, so job has to stay in place while its entry is in
            // use.
            job.entry.sender = &job.sender;
        }
    } else {
        if (slot.order > static_cast<uint8_t>(Order::GE))
            return false;
        job.take.keyed = slot.keyed;
        job.take.order = static_cast<Order>(slot.order);
        job.take.key.assign(slot.key, slot.keyLength);
        job.take.room = slot.room;
        // No flag check is needed here: any value but 1 counts as not waiting.
        job.waits = slot.waits == 1;
    }
    return true;
}

bool fitsSlot(const Taken &taken) {
    return taken.data.size() <= BoardSlot::kData && taken.key.size() <= BoardSlot::kKey;
}

void writeAnswer(const Job &job, BoardSlot &slot) {
    // A receive whose entry is too large for the slot becomes a redo even when job.redo is false;
    // for a send, job.out is not looked at.
    bool redo = job.redo || (!job.send && !fitsSlot(job.out));
    slot.redo = redo;
    slot.rc = job.st.rc;
    std::size_t n = std::min(job.st.message.size(), BoardSlot::kMessage);
    copy(slot.message, std::string_view(job.st.message).substr(0, n));
    slot.messageLength = static_cast<uint16_t>(n);
    if (job.send)
        return;
    // Cleared before the redo return, so that a redo answer does not carry lengths left from an
    // earlier use of the slot.
    slot.dataLength = 0;
    slot.answerKeyLength = 0;
    slot.length = 0;
    slot.last = !redo && job.last;
    if (redo)
        return;
    const Taken &out = job.out;
    // With rc 0, readAnswer accepts this length only if it equals dataLength and is within the
    // receive's room: 80 bytes for a room of 100 pass, 120 do not.
    slot.length = out.length;
    slot.sentAt = out.sentAt;
    slot.dataLength = static_cast<uint32_t>(out.data.size());
    copy(slot.data, out.data);
    slot.answerKeyLength = static_cast<uint16_t>(out.key.size());
    copy(slot.answerKey, out.key);
    slot.hasSender = out.hasSender;
    std::memcpy(slot.sender, out.sender.data(), out.sender.size());
}

bool readAnswer(const BoardSlot &slot, Job &job, const char *&what) {
    what = "an answer of lengths or values that no holder writes";
    if (!flag(slot.redo) || slot.messageLength > BoardSlot::kMessage)
        return false;
    // These fields are assigned before the receive's own checks, so a false result can leave job
    // partly changed, though job.out is still untouched.
    job.last = !job.send && !slot.redo && slot.last == 1;
    job.redo = slot.redo;
    job.st.rc = slot.rc;
    job.st.message.assign(slot.message, slot.messageLength);
    if (job.send || job.redo)
        return true;
    // A receive's entry: only one that was taken comes with bytes.
    if (slot.dataLength > BoardSlot::kData || slot.answerKeyLength > BoardSlot::kKey ||
        !flag(slot.hasSender) ||
        (slot.rc == 0 && (slot.length != slot.dataLength || slot.length > job.take.room)) ||
        (slot.rc != 0 && slot.dataLength != 0))
        return false;
    Taken &out = job.out;
    out.length = slot.length;
    out.sentAt = slot.sentAt;
    out.data.assign(slot.data, slot.dataLength);
    out.key.assign(slot.answerKey, slot.answerKeyLength);
    out.hasSender = slot.hasSender;
    std::memcpy(out.sender.data(), slot.sender, out.sender.size());
    return true;
}

} // namespace zovdq::sqlite
