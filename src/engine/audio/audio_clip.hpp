#pragma once

#include <filesystem>
#include <string>

namespace engine {

// A sound loaded into memory, ready to play any number of times at once. Clips are shared
// (std::shared_ptr<const AudioClip>); each backend keeps its own decoded data in a subclass.
class AudioClip {
public:
    AudioClip(std::string name, std::filesystem::path file, double length)
        : _name(std::move(name)), _file(std::move(file)), _length(length) {}
    virtual ~AudioClip() = default;
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // What traces and logs call the clip: the file name without its extension ("takeMoney").
    const std::string& name() const { return _name; }
    const std::filesystem::path& file() const { return _file; }
    // Duration in seconds.
    double length() const { return _length; }

private:
    std::string _name;
    std::filesystem::path _file;
    double _length;
};

}  // namespace engine
