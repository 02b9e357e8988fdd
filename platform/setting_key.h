#pragma once
// One value of a settings file, as the builder's and the runtime's tables of settings name it: its section
// ("" for the top of the file), its name, and what reading it gives when it is not stored.
namespace skenvara {

struct IntSetting {
    const char* section;
    const char* name;
    int fallback;
};

struct TextSetting {
    const char* section;
    const char* name;
    const char* fallback = "";
};

}  // namespace skenvara
