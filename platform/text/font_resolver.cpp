#include "platform/text/font_resolver.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace skenvara {
namespace {

struct Substitute {
    std::string_view name;  // lower case
    std::vector<std::string_view> families;
};

// Installed stand-ins with the same character widths (Liberation, and the Chrome OS core fonts that share
// them), or the nearest in look and size where no metric twin is packaged.
const std::vector<Substitute>& Substitutes() {
    static const std::vector<Substitute> table = {
        {"arial", {"Liberation Sans", "Arimo"}},
        {"helvetica", {"Liberation Sans", "Arimo"}},
        {"times new roman", {"Liberation Serif", "Tinos"}},
        {"times", {"Liberation Serif", "Tinos"}},
        {"courier new", {"Liberation Mono", "Cousine"}},
        {"courier", {"Liberation Mono", "Cousine"}},
        {"tahoma", {"Tahoma", "DejaVu Sans"}},
        // Tahoma followed the dialog font of older systems with the same proportions.
        {"ms sans serif", {"Tahoma", "Liberation Sans", "DejaVu Sans"}},
        {"microsoft sans serif", {"Tahoma", "Liberation Sans", "DejaVu Sans"}},
        {"ms shell dlg", {"Tahoma", "Liberation Sans", "DejaVu Sans"}},
        {"ms shell dlg 2", {"Tahoma", "Liberation Sans", "DejaVu Sans"}},
        {"ms serif", {"Liberation Serif", "DejaVu Serif"}},
        // Verdana's wide letters came from the same design brief as Bitstream Vera, of which DejaVu grew.
        {"verdana", {"DejaVu Sans"}},
    };
    return table;
}

// Where the compatibility fonts of Wine live (Tahoma among them); not in fontconfig's default folders.
constexpr const char* kExtraFontDirs[] = {"/usr/share/wine/fonts"};

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view GenericFamily(uint8_t pitch_and_family) {
    if ((pitch_and_family & 0x03) == 1) return "monospace";  // fixed pitch
    switch (pitch_and_family & 0xF0) {
        case 0x10:
            return "serif";
        case 0x30:
            return "monospace";
        case 0x40:
            return "cursive";
        case 0x50:
            return "fantasy";
        default:
            return "sans-serif";
    }
}

class Resolver {
public:
    ~Resolver() {
        if (config_ != nullptr) FcConfigDestroy(config_);
    }

    ResolvedFont Resolve(const LogFont& font) {
        const int weight = font.weight <= 0 ? 400 : std::clamp(font.weight, 1, 1000);
        const bool italic = font.italic != 0;
        const std::string face = font.FaceName();
        const std::string key = Lower(face) + '\0' + std::to_string(weight) + (italic ? "i" : "r") +
                                std::to_string(font.pitch_and_family);
        std::lock_guard lock(mutex_);
        if (auto it = cache_.find(key); it != cache_.end()) return it->second;
        ResolvedFont found = Match(FontFamilyCandidates(face, font.pitch_and_family), weight, italic);
        if (cache_.size() > 256) cache_.clear();
        cache_.emplace(key, found);
        return found;
    }

private:
    FcConfig* Config() {
        if (!initialised_) {
            initialised_ = true;
            config_ = FcInitLoadConfigAndFonts();
            if (config_ != nullptr) {
                for (const char* dir : kExtraFontDirs) {
                    struct stat st {};
                    if (stat(dir, &st) == 0 && S_ISDIR(st.st_mode))
                        FcConfigAppFontAddDir(config_, reinterpret_cast<const FcChar8*>(dir));
                }
            }
        }
        return config_;
    }

    ResolvedFont Match(const std::vector<std::string>& families, int weight, bool italic) {
        ResolvedFont out;
        FcConfig* config = Config();
        if (config == nullptr) return out;
        FcPattern* pattern = FcPatternCreate();
        if (pattern == nullptr) return out;
        for (const std::string& family : families)
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcPatternDestroy(pattern);
        if (match == nullptr) return out;

        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr &&
            FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr) {
            out.file = reinterpret_cast<const char*>(file);
            out.family = reinterpret_cast<const char*>(family);
            int index = 0;
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
            FcBool scalable = FcTrue;
            if (FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) == FcResultMatch)
                out.scalable = scalable != FcFalse;
            int found_weight = FC_WEIGHT_REGULAR;
            FcPatternGetInteger(match, FC_WEIGHT, 0, &found_weight);
            int found_slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(match, FC_SLANT, 0, &found_slant);
            // The usual configuration marks a face that must be slanted or emboldened by giving it a
            // matrix or the embolden flag (and pretends the slant and weight were found); without that
            // configuration the weight and slant themselves tell.
            FcBool embolden = FcFalse;
            FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
            FcMatrix* matrix = nullptr;
            const bool slanted = FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch &&
                                 matrix != nullptr && matrix->xy != 0;
            out.synthetic_bold = weight >= 600 && (embolden != FcFalse || found_weight < FC_WEIGHT_DEMIBOLD);
            out.synthetic_italic = italic && (slanted || found_slant == FC_SLANT_ROMAN);
        }
        FcPatternDestroy(match);
        return out;
    }

    std::mutex mutex_;
    bool initialised_ = false;
    FcConfig* config_ = nullptr;  // our own, so that the programs' toolkit may keep the default one
    std::map<std::string, ResolvedFont> cache_;
};

}  // namespace

std::vector<std::string> FontFamilyCandidates(std::string_view face, uint8_t pitch_and_family) {
    std::vector<std::string> out;
    const std::string lower = Lower(face);
    for (const Substitute& s : Substitutes())
        if (s.name == lower)
            for (std::string_view family : s.families) out.emplace_back(family);
    if (!face.empty()) out.emplace_back(face);
    out.emplace_back(GenericFamily(pitch_and_family));
    return out;
}

ResolvedFont ResolveFont(const LogFont& font) {
    static Resolver resolver;
    return resolver.Resolve(font);
}

}  // namespace skenvara
