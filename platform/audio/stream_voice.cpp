/*
 * Converts producer blocks on the producer thread, outside the mutex, and queues them. Fill then
 * hands them to the output thread under mutex_, and each block's done call runs once the block is
 * fully copied or the voice is stopped. The queue and the end flag are the only state the two
 * threads share.
 */
#include "platform/audio/stream_voice.h"

#include <algorithm>
#include <cstring>

namespace skenvara {

StreamVoice::StreamVoice(SoundFormat source) : converter_(source, kOutputFormat) {}

bool StreamVoice::Write(std::span<const uint8_t> pcm, std::function<void()> done) {
    Block block;
    if (!converter_.Put(pcm, block.pcm)) return false;
    block.done = std::move(done);
    std::lock_guard lock(mutex_);
    // After EndOfData or Stopped the block is not queued, and its done call is not run.
    if (ended_) return false;
    blocks_.push_back(std::move(block));
    return true;
}

void StreamVoice::EndOfData() {
    Block rest;
    converter_.Flush(rest.pcm);
    std::lock_guard lock(mutex_);
    if (!rest.pcm.empty()) blocks_.push_back(std::move(rest));
    ended_ = true;
}

size_t StreamVoice::Fill(uint8_t* out, size_t bytes) {
    std::vector<std::function<void()>> done;
    size_t written = 0;
    bool ended;
    {
        std::lock_guard lock(mutex_);
        while (written < bytes && !blocks_.empty()) {
            Block& block = blocks_.front();
            const size_t n = std::min(bytes - written, block.pcm.size() - block.position);
            // A block may be empty: the converter can hold back all of a small one.
            if (n != 0) std::memcpy(out + written, block.pcm.data() + block.position, n);
            written += n;
            block.position += n;
            if (block.position == block.pcm.size()) {
                if (block.done) done.push_back(std::move(block.done));
                blocks_.pop_front();
            }
        }
        ended = ended_;
    }
    // Done calls run after the lock is released, so they may call Write again.
    for (auto& call : done) call();
    // Before the end mark, a short queue is padded with silence and the full count is returned,
    // which keeps the voice alive. For example, 1000 bytes queued against 4096 asked gives 3096
    // zero bytes and a return of 4096.
    if (ended || written == bytes) return written;
    std::memset(out + written, 0, bytes - written);
    return bytes;
}

void StreamVoice::Stopped() {
    std::deque<Block> left;
    {
        std::lock_guard lock(mutex_);
        left.swap(blocks_);
        ended_ = true;
    }
    // Done calls of blocks still queued run here, on the thread that let the voice go.
    for (Block& block : left)
        if (block.done) block.done();
}

}  // namespace skenvara
