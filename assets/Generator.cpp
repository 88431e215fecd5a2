// wrenassets: draws every file of the manifest into a folder that stands for
// the unit root.
//
//   wrenassets MANIFEST OUTPUT_FOLDER [--sheets SHEET_FOLDER]
//       draw everything under OUTPUT_FOLDER; with --sheets also write one
//       contact sheet per folder (every picture with its name) as PNG
//   wrenassets MANIFEST --list
//       print the manifest (unit path, size, frames)
#include "assets/Canvas.h"
#include "assets/Drawing.h"
#include "assets/Manifest.h"
#include "assets/Sound.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using assets::AssetFormat;
using assets::ManifestEntry;

// Appends the lowest `bytes` bytes of value, least significant first; for example 54 with 4 bytes
// adds 36 00 00 00.
void PutLe(std::vector<unsigned char>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A 24-bit bottom-up uncompressed BMP of the surface (opaque pixels).
bool WriteBmp(cairo_surface_t* surface, const std::string& path)
{
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Each BMP row is padded up to a multiple of four bytes. For a width of 5, the 15 pixel bytes
    // give (15 + 3) & ~3 = 16, so one zero byte is added.
    const int rowBytes = (width * 3 + 3) & ~3;
    std::vector<unsigned char> out;
    out.reserve(54 + static_cast<std::size_t>(rowBytes) * height);
    out.push_back('B');
    out.push_back('M');
    // The file size is the 14-byte file header plus the 40-byte info header (54 together), plus
    // the padded pixel rows.
    PutLe(out, 54 + rowBytes * height, 4);
    PutLe(out, 0, 4);
    // This is the offset from the file start to the first pixel byte, directly after both headers.
    PutLe(out, 54, 4);
    PutLe(out, 40, 4);
    PutLe(out, width, 4);
    // A positive height marks the rows as stored bottom-up, which is why the loop below starts at
    // the last row.
    PutLe(out, height, 4);
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    PutLe(out, 0, 4);
    PutLe(out, rowBytes * height, 4);
    // These two values are 2835 pixels per metre, horizontally and vertically; the two zeros after
    // them mean no palette.
    PutLe(out, 2835, 4);
    PutLe(out, 2835, 4);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    for (int y = height - 1; y >= 0; --y) {
        // Cairo pixels are native 32-bit words 0xAARRGGBB, so the low three bytes are blue, green
        // and red, the order BMP stores. Alpha is dropped.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            out.push_back(static_cast<unsigned char>(row[x]));
            out.push_back(static_cast<unsigned char>(row[x] >> 8));
            out.push_back(static_cast<unsigned char>(row[x] >> 16));
        }
        for (int pad = width * 3; pad < rowBytes; ++pad)
            out.push_back(0);
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // This is true only if the file opened and the whole buffer was written.
    return static_cast<bool>(file);
}

// A keyed bitmap: what is mostly transparent becomes the key, the rest opaque.
void ApplyColourKey(cairo_surface_t* surface)
{
    // Cairo must be flushed before its pixel memory is changed directly, and marked dirty
    // afterwards; the mark_dirty call below closes that pair.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t alpha = row[x] >> 24;
            // Any pixel under half opacity becomes the opaque key colour.
            if (alpha < 128) {
                row[x] = 0xFF000000u | assets::theme::kKey;
                continue;
            }
            // ARGB32 is premultiplied, so each channel is scaled back by 255 / alpha. For example,
            // red 100 at alpha 200 gives 127; the min keeps rounding from passing 255.
            std::uint32_t out = 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8)
                out |= std::min<std::uint32_t>(255, ((row[x] >> shift) & 0xFF) * 255 / alpha) << shift;
            row[x] = out;
        }
    }
    cairo_surface_mark_dirty(surface);
}

cairo_surface_t* Draw(const ManifestEntry& entry, assets::Drawing drawing)
{
    // BmpKeyed needs an alpha channel too, because ApplyColourKey decides the key from alpha.
    const bool alpha = entry.format == AssetFormat::PngAlpha || entry.format == AssetFormat::BmpKeyed;
    // All frames sit side by side in one strip; three 32x32 frames give a 96x32 surface.
    cairo_surface_t* surface = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                                          entry.width * entry.frames, entry.height);
    cairo_t* cr = cairo_create(surface);
    for (int i = 0; i < entry.frames; ++i) {
        cairo_save(cr);
        // The translate and clip let each drawing call see its frame at the origin and keep it
        // from painting into the neighbouring frames.
        cairo_translate(cr, entry.width * i, 0);
        cairo_rectangle(cr, 0, 0, entry.width, entry.height);
        cairo_clip(cr);
        drawing(cr, assets::Frame{entry.width, entry.height, i, entry});
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    if (entry.format == AssetFormat::BmpKeyed)
        ApplyColourKey(surface);
    // The caller owns the surface and must destroy it.
    return surface;
}

struct SheetItem {
    std::string name;
    std::string size;
    // A picture in a sheet item is destroyed by WriteSheets after its sheet is written.
    cairo_surface_t* picture; // nullptr for a sound
};

// One contact sheet: every picture of a folder on a grey checkerboard (so
// that transparency shows), scaled to fit its tile, with its name and size.
bool WriteSheet(const std::string& folder, const std::vector<SheetItem>& items, const std::string& path)
{
    constexpr int kColumns = 4;
    constexpr int kTileW = 320;
    constexpr int kTileH = 220;
    constexpr int kPictureW = 300;
    constexpr int kPictureH = 170;
    constexpr int kHeader = 44;
    // This rounds up to whole rows: 5 items over 4 columns give 2 rows.
    const int rows = static_cast<int>((items.size() + kColumns - 1) / kColumns);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kColumns * kTileW, kHeader + rows * kTileH);
    cairo_t* cr = cairo_create(sheet);
    assets::SetColour(cr, 0x30343A);
    cairo_paint(cr);
    std::string title = folder;
    for (char& c : title)
        c = c == '\\' ? '/' : c;
    assets::BaselineText(cr, title, 20, kColumns * kTileW / 2.0, 30, 0xFFFFFF, assets::Weight::Bold);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const double x = static_cast<double>(i % kColumns) * kTileW;
        const double y = kHeader + static_cast<double>(i / kColumns) * kTileH;
        for (int cy = 0; cy < kPictureH; cy += 10)
            for (int cx = 0; cx < kPictureW; cx += 10) {
                cairo_rectangle(cr, x + 10 + cx, y + 4 + cy, 10, 10);
                // The squares alternate by the parity of (cx + cy) / 10, which gives the
                // checkerboard.
                assets::SetColour(cr, ((cx + cy) / 10) % 2 ? 0x5A5F66 : 0x484C52);
                cairo_fill(cr);
            }
        if (items[i].picture) {
            const int w = cairo_image_surface_get_width(items[i].picture);
            const int h = cairo_image_surface_get_height(items[i].picture);
            // Small pictures grow at most twofold. A 600x400 picture gets min(2, 0.5, 0.425) =
            // 0.425, so it is drawn 255x170.
            const double scale
                = std::min({2.0, static_cast<double>(kPictureW) / w, static_cast<double>(kPictureH) / h});
            cairo_save(cr);
            // This centres the scaled picture inside the 300x170 area of its tile.
            cairo_translate(cr, x + 10 + (kPictureW - w * scale) / 2, y + 4 + (kPictureH - h * scale) / 2);
            cairo_scale(cr, scale, scale);
            cairo_set_source_surface(cr, items[i].picture, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        assets::BaselineText(cr, items[i].name, 14, x + kTileW / 2.0, y + kPictureH + 24, 0xFFFFFF);
        assets::BaselineText(cr, items[i].size, 12, x + kTileW / 2.0, y + kPictureH + 41, 0xB0B8C0);
    }
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(sheet, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    return ok;
}

using SheetFolders = std::map<std::string, std::vector<SheetItem>>;

// Draws (or plays) one entry into its file under root; with sheets its
// picture joins its folder's sheet. False when it could not be made (said).
bool MakeEntry(const ManifestEntry& entry, const std::filesystem::path& root, SheetFolders* sheets)
{
    const std::filesystem::path path = root / entry.HostRelativePath();
    std::error_code ignored;
    // Errors here are ignored; a missing folder shows up later as a failed write of the file.
    std::filesystem::create_directories(path.parent_path(), ignored);
    const std::string name = path.string();
    const std::string folder = entry.unitPath.substr(0, entry.unitPath.rfind('\\') + 1);
    const std::string leaf = entry.unitPath.substr(folder.size());
    bool ok = false;
    if (entry.format == AssetFormat::Wav) {
        // For sounds, width and height go to WriteChime, and the sheet shows the height as
        // milliseconds.
        ok = assets::WriteChime(name, entry.width, entry.height);
        if (sheets)
            (*sheets)[folder].push_back({leaf, "sound, " + std::to_string(entry.height) + " ms", nullptr});
    } else {
        const assets::Drawing drawing = assets::FindDrawing(entry.drawing);
        if (!drawing) {
            std::fprintf(stderr, "wrenassets: line %d: no drawing '%s'\n", entry.line, entry.drawing.c_str());
            // These early returns have already said why, so the "cannot write" message is not
            // added.
            return false;
        }
        const std::string icon = entry.Arg("icon");
        if (!icon.empty() && !assets::IconKnown(icon)) {
            std::fprintf(stderr, "wrenassets: line %d: no icon '%s'\n", entry.line, icon.c_str());
            return false;
        }
        cairo_surface_t* surface = Draw(entry, drawing);
        if (entry.format == AssetFormat::Bmp || entry.format == AssetFormat::BmpKeyed)
            ok = WriteBmp(surface, name);
        else
            ok = cairo_surface_write_to_png(surface, name.c_str()) == CAIRO_STATUS_SUCCESS;
        // With sheets, the surface passes to the folder's list, and WriteSheets destroys it later.
        if (sheets) {
            std::string size = std::to_string(entry.width) + "x" + std::to_string(entry.height);
            if (entry.frames > 1)
                size += ", " + std::to_string(entry.frames) + " frames";
            (*sheets)[folder].push_back({leaf, size, surface});
        } else {
            cairo_surface_destroy(surface);
        }
    }
    if (!ok)
        std::fprintf(stderr, "wrenassets: cannot write %s\n", name.c_str());
    return ok;
}

// One contact sheet per folder into the sheet folder; the failures.
int WriteSheets(const SheetFolders& folders, const std::filesystem::path& into)
{
    int failures = 0;
    std::filesystem::create_directories(into);
    for (const auto& [folder, items] : folders) {
        std::string file;
        for (char c : folder)
            file += c == '\\' || c == ' ' ? '_' : c;
        file = file.substr(1, file.size() - 2) + ".png";
        if (!WriteSheet(folder, items, (into / file).string()))
            ++failures;
        // Pictures are destroyed whether their sheet was written or not.
        for (const SheetItem& item : items)
            if (item.picture)
                cairo_surface_destroy(item.picture);
    }
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    // Sheets are made only with exactly five arguments and "--sheets" as the third. An argc of 3
    // covers both an output folder and --list.
    const bool sheets = argc == 5 && std::strcmp(argv[3], "--sheets") == 0;
    if (argc != 3 && !sheets) {
        std::fprintf(stderr, "usage: wrenassets MANIFEST OUTPUT_FOLDER [--sheets SHEET_FOLDER] | MANIFEST --list\n");
        return 2;
    }
    std::vector<ManifestEntry> entries;
    std::string error;
    if (!assets::ReadManifest(argv[1], entries, error)) {
        std::fprintf(stderr, "wrenassets: %s\n", error.c_str());
        return 1;
    }
    // --list needs only the manifest, so it returns before the fonts are loaded or anything is
    // drawn.
    if (std::strcmp(argv[2], "--list") == 0) {
        for (const ManifestEntry& entry : entries)
            std::printf("%s %dx%d x%d\n", entry.unitPath.c_str(), entry.width, entry.height, entry.frames);
        return 0;
    }
    // The fonts must be loaded before any drawing or sheet text.
    if (!assets::LoadFaces(WREN_ASSET_FONT, WREN_ASSET_FONT_BOLD, WREN_ASSET_ICON_FONT, WREN_ASSET_ICON_NAMES)) {
        std::fprintf(stderr, "wrenassets: cannot load the fonts\n");
        return 1;
    }
    SheetFolders folders;
    int failures = 0;
    for (const ManifestEntry& entry : entries)
        failures += MakeEntry(entry, argv[2], sheets ? &folders : nullptr) ? 0 : 1;
    if (sheets)
        failures += WriteSheets(folders, argv[4]);
    assets::ReleaseFaces();
    // This frees cairo's static caches, which requires every surface and context to be destroyed
    // first, as they are by this point.
    cairo_debug_reset_static_data();
    // The exit status is 1 if any entry or sheet failed.
    return failures == 0 ? 0 : 1;
}
