// Floppy images in every state of repair, in two drives at once, the second of which may only read. They are read,
// written and formatted through the controller's ports, at times while the file is away or the host's disk is full.
//
// Every sector that could be read once, or that the guest was told is written, must read the same at the end, and again
// after the image has been taken out and put back.
#include <map>
#include <optional>

#include "disk/fdd.h"
#include "support/damaged_file.h"
#include "support/disk_images.h"
#include "support/file_size_limit.h"
#include "support/headless/floppy_driver.h"
#include "support/headless/test_machine.h"

namespace ovx {
namespace {

namespace fs = std::filesystem;
using Address = FloppyDriver::Address;

constexpr int max_steps = 24;
// Enough to cover all of the small shapes, which have at most 3 cylinders and 4 sectors; of the
// headerless ones only the start is surveyed. Size code 3 is 1024 bytes.
constexpr uint8_t surveyed_cylinders = 4, surveyed_sectors = 6, largest_size_code = 3;
constexpr uint32_t d88_header_size = 688, d88_sector_header_size = 16, d88_track_capacity = 10600;

constexpr FloppyShape small_shapes[] = {
    {3, 4, 256, 0x20, 0x90}, {2, 3, 128, 0x21, 0x30}, {3, 2, 512, 0x10, 0x10}, {2, 4, 256, 0x00, 0x50}};
constexpr FloppyShape headerless_shapes[] = {floppy_1250k, floppy_1440k, floppy_1200k};

enum class Container : uint8_t { d88, d88_short_table, d88_two_disks, fdi, headerless, count };
enum class Step : uint8_t { write, format, read, put_back, port_noise, count };
enum class Trouble : uint8_t { none, file_away, disk_full, count };
// Says whether a command would alter the disk, and so whether write protection excuses its
// failure.
enum class Changes : uint8_t { nothing, disk };

template <class Choice>
Choice choose(FuzzInput& input) {
    return static_cast<Choice>(input.byte() % static_cast<uint8_t>(Choice::count));
}

// ---- The image

struct Image {
    // `head` is only the start of the file and `size` its full length, which may be larger or,
    // after damage, smaller. What lies beyond `head` reads as zeros.
    const char* name;
    FloppyShape shape;
    Bytes head{};
    uint64_t size = 0;
    bool is_damaged = false;
};

Image sound_image(FuzzInput& input) {
    static const Bytes contents = disk_pattern(0x2000);
    const auto container = choose<Container>(input);
    if (container == Container::headerless) {
        const FloppyShape& shape = input.pick(headerless_shapes);
        return {"a.hdm", shape, contents, shape.size()};
    }
    const FloppyShape& shape = input.pick(small_shapes);
    Bytes file = container == Container::fdi ? fdi_image(contents, shape) : d88_image(contents, shape);
    if (container == Container::d88_short_table) file = with_short_d88_table(file);
    if (container == Container::d88_two_disks) std::ranges::copy(d88_image({}, shape), std::back_inserter(file));
    return {container == Container::fdi ? "a.fdi" : "a.d88", shape, file, file.size()};
}

// The damage is aimed at the file's header and at the headers of a D88 file's sectors.
Image damaged_image(FuzzInput& input) {
    Image image = sound_image(input);
    const int edits = input.byte() % 8;
    for (int i = 0; i < edits; ++i) {
        const uint8_t sector = input.byte() % 32;
        // Sector 2 of a shape with 256-byte sectors starts at 688 + 272 = 960, and the edit falls
        // within the 16 bytes from there. Sector 0 stands for the file's first 256 bytes instead,
        // and `start` is then unused.
        const size_t start = d88_header_size + (sector - 1) * (d88_sector_header_size + image.shape.sector_size);
        damage_field(image.head, sector == 0 ? input.byte() : start + input.byte() % d88_sector_header_size, input);
    }
    // Read as signed, so the file may shrink as well as grow, by up to 32 KB, but never below
    // zero.
    const auto growth = static_cast<int16_t>(input.word());
    image.size = std::max<int64_t>(static_cast<int64_t>(image.size) + growth, 0);
    // An edit counts as damage even if it happens to change nothing. That only loosens the checks,
    // whereas missing real damage would make them fail wrongly.
    image.is_damaged = edits != 0 || growth != 0;
    return image;
}

// ---- What the disk must hold

struct Place {
    // `cylinder` and `head` say where the head stands; the other four are the ID sought there.
    // They are kept apart because an ID need not match its track.
    uint8_t cylinder, head, c, h, r, n;
    auto operator<=>(const Place&) const = default;
};

void move_head(uint8_t cylinder, uint8_t head) {
    fdc.head = head;
    fdc.ncn = cylinder;
    fdc.mf = fdc_recording::any;
    fdd_seek();
}

// Behind the controller's back, which is much faster. No bytes when the sector cannot be read.
Bytes read_directly(const Place& place) {
    move_head(place.cylinder, place.head);
    fdc.id = {place.c, place.h, place.r, place.n};
    return fdd_read_sector() == 0 ? Bytes(fdc.sector().begin(), fdc.sector().end()) : Bytes();
}

class Trial {
public:
    Trial(const TempFolder& folder, const Image& image, FuzzInput& input)
        : input_(input),
          path_(folder.path(image.name)),
          host_path_(folder.host_path(image.name)),
          is_damaged_(image.is_damaged) {
        // 1 inverts the density and 2 the 1.44 MB mode; any other value leaves both right for the
        // shape, so most inputs get a drive that can read its disk. Media 0x21 needs both settings
        // on.
        const uint8_t wrong_mode = input.byte();
        high_density_ = (image.shape.d88_media >= 0x20) != (wrong_mode == 1);
        dmac_reset();
        fdc_reset();
        fdc.mode_144.fill((image.shape.d88_media == 0x21) != (wrong_mode == 2));
    }

    bool insert() const {
        return fdd_open(0, path_.c_str(), FloppyType::by_extension, false) == 0 &&
               fdd_open(1, path_.c_str(), FloppyType::by_extension, true) == 0;
    }

    void run() {
        select_drive(0);
        survey();
        for (int steps = 0; steps < max_steps && !input_.empty(); ++steps) {
            // Both drives hold the same file, and `known_` does not record which drive was used,
            // so a read in drive 1 must see what was written in drive 0.
            const FloppyDriver driver = select_drive(input_.byte() % 2);
            switch (choose<Step>(input_)) {
                case Step::write: write(driver); break;
                case Step::format: format(driver); break;
                case Step::read: read(driver); break;
                case Step::put_back: put_back(); break;
                default: port_noise(driver); break;
            }
        }
        // The first check sees the disk as the open drives present it. The second, after the image
        // has been reopened, sees what really reached the file.
        verify();
        put_back();
        verify();
    }

private:
    FloppyDriver select_drive(uint8_t unit) const {
        // The controller is brought to rest before the unit changes, so that no command begun on
        // one drive carries on in the other.
        fdc_idle();
        fdc.unit = unit;
        return FloppyDriver(unit, high_density_);
    }

    static bool is_uniform() { return fdd_get_drive(0)->layout == FloppyLayout::uniform; }

    void survey() {
        known_.clear();
        for (uint8_t track = 0; track < 2 * surveyed_cylinders; ++track) {
            const uint8_t cylinder = track / 2, head = track % 2;
            move_head(cylinder, head);
            fdc.read_id_index = 0;
            // Stops at the sixth ID or the first failure, so an unformatted track costs a single
            // call. Sectors that cannot be read are left out of `known_`, and nothing is demanded
            // of them later.
            for (int i = 0; i < surveyed_sectors && fdd_read_id() == 0; ++i) {
                const Place place = {cylinder, head, fdc.id.c, fdc.id.h, fdc.id.r, fdc.id.n};
                if (Bytes data = read_directly(place); !data.empty()) known_[place] = std::move(data);
            }
        }
    }

    void verify() const {
        for (const auto& [place, data] : known_) require(read_directly(place) == data);
    }

    void put_back() const {
        // Both drives must let go of the file before either opens it again; otherwise the second
        // check could be answered from an image that was never closed.
        fdd_eject(0);
        fdd_eject(1);
        require(insert());
    }

    // A 2D disk's IDs count every other cylinder.
    Place choose_place() {
        // Bit 0 of `bits` is the head and bit 1 halves the cylinder in the ID. The seeds' {2, 2,
        // 1, n} is cylinder 2, head 0, with an ID of cylinder 1, sector 1.
        const uint8_t cylinder = input_.byte() % 84, bits = input_.byte();
        const uint8_t head = bits & 1, c = bits & 2 ? cylinder / 2 : cylinder;
        return {cylinder, head, c, head, input_.byte(), static_cast<uint8_t>(input_.byte() % 10)};
    }

    static Address address_of(const Place& place) { return {place.c, place.h, place.r, place.n}; }

    // With no trouble, a command must work on any known sector of a sound image.
    template <class Command>
    bool succeeds_in_trouble(const FloppyDriver& driver, const Place& place, Changes changes, Command command) {
        const auto trouble = choose<Trouble>(input_);
        std::optional<FileSizeLimit> limit;
        // Leaves room for 0 to 65535 more bytes, so a write may fail at once, part way or not at
        // all. The limit is lifted when the function returns.
        if (trouble == Trouble::disk_full) limit.emplace(fs::file_size(host_path_) + input_.word());
        if (trouble == Trouble::file_away) fs::rename(host_path_, host_path_ + ".away");
        driver.seek(place.cylinder);
        const bool succeeded = command() == FloppyDriver::ok;
        // The file is back before the result is judged, since later steps and checks need it under
        // its own name.
        if (trouble == Trouble::file_away) fs::rename(host_path_ + ".away", host_path_);
        require(succeeded || trouble != Trouble::none || is_damaged_ || !known_.contains(place) ||
                (changes == Changes::disk && fdd_is_protected(fdc.unit)));
        return succeeded;
    }

    void read(const FloppyDriver& driver) {
        const Place place = choose_place();
        Bytes data(sector_bytes(std::min(place.n, largest_size_code)));
        const bool succeeded =
            succeeds_in_trouble(driver, place, Changes::nothing, [&] { return driver.read(address_of(place), data); });
        if (succeeded && known_.contains(place)) require(std::equal(data.begin(), data.end(), known_[place].begin()));
    }

    void write(const FloppyDriver& driver) {
        Place place = choose_place();
        place.n %= largest_size_code + 1;
        // Up to 127 bytes are held back, which still leaves at least one for the smallest sector.
        // `writes_` varies the pattern, so that data from an earlier write can be told from this
        // one.
        Bytes data = disk_pattern(sector_bytes(place.n) - input_.byte() % 128, ++writes_);
        const bool succeeded =
            succeeds_in_trouble(driver, place, Changes::disk, [&] { return driver.write(address_of(place), data); });
        if (!succeeded) return;

        // A uniform image ignores part of the ID, and a damaged D88 table can give two tracks the same bytes.
        std::erase_if(known_, [&](const auto& entry) {
            const Place& other = entry.first;
            // On a uniform image, the track and the sector number alone decide which bytes are
            // meant. Entries that differ only in C, H or N would now hold stale data, so they are
            // dropped.
            if (is_uniform()) return other.cylinder == place.cylinder && other.head == place.head && other.r == place.r;
            return is_damaged_ && other.c == place.c && other.h == place.h && other.r == place.r;
        });
        data.resize(sector_bytes(place.n));

        // Of a sector that the file holds only in part, the rest reads as zeros.
        if (is_damaged_ && !is_uniform()) {
            const Bytes found = read_directly(place);
            // Everything from the first difference onwards is expected to be zero, and a later
            // verify enforces that. A sector that reads back whole has no difference, and its data
            // is left as it is.
            std::fill(std::ranges::mismatch(data, found).in1, data.end(), 0);
        }
        known_[place] = data;
    }

    void format(const FloppyDriver& driver) {
        Place last = choose_place();
        // Format takes the ID of the last sector, so `r` is also the number of sectors, from 1 to
        // 48.
        last.r = 1 + last.r % 48;
        const uint8_t fill = input_.byte();
        const bool succeeded =
            succeeds_in_trouble(driver, last, Changes::disk, [&] { return driver.format(address_of(last), fill); });
        // Leaving here keeps `known_` unchanged, so the old contents must still read back.
        if (!succeeded || is_uniform() || fdd_check_media() != 0) return;

        std::erase_if(known_, [&](const auto& entry) {
            return entry.first.cylinder == last.cylinder && entry.first.head == last.head;
        });
        const uint32_t size = sector_bytes(last.n);
        // Predicts how many sectors fit in the track: with 1024 bytes each, 10599 / 1040 gives 10,
        // even if 48 were asked for. Sectors past that number are not expected to exist.
        const uint32_t stored =
            std::min({uint32_t{last.r}, 40U, (d88_track_capacity - 1) / (d88_sector_header_size + size)});
        for (last.r = 1; last.r <= stored; ++last.r) known_[last] = Bytes(size, fill);
    }

    // Anything may be written now, so the disk is learnt anew.
    void port_noise(const FloppyDriver& driver) {
        // survey empties `known_`, so what was promised so far has to be checked first.
        verify();
        const auto dma = input_.take(input_.byte());
        if (dma.size() % 2 != 0) {
            driver.start_dma_from_memory({dma.begin(), dma.end()});
        } else {
            // Never zero: the length runs from 1 to 2041 bytes.
            driver.start_dma_to_memory(1 + input_.byte() * 8);
        }
        const auto bytes = input_.take(input_.byte() % 32);
        driver.command({bytes.begin(), bytes.end()});
        // The bytes may have left a command half done or results unread. Both are cleared away so
        // that the survey and the next step do not inherit them.
        fdc_end_normal();
        fdc.results = {};
        // Stays set for the rest of the trial, since the noise may have changed the disk in ways
        // that make later commands fail.
        is_damaged_ = true;
        select_drive(0);
        survey();
    }

    FuzzInput& input_;
    std::string path_, host_path_;
    bool is_damaged_, high_density_;
    uint32_t writes_ = 0;
    // The promise that verify enforces: each sector here must read back exactly as recorded.
    // Whatever changes the disk has to update or drop its entries.
    std::map<Place, Bytes> known_;
};

}  // namespace

std::vector<Bytes> fuzz_seeds() {
    constexpr auto step = [](Step s) { return static_cast<uint8_t>(s); };
    std::vector<Bytes> seeds;
    for (uint8_t container = 0; container < static_cast<uint8_t>(Container::count); ++container) {
        for (uint8_t shape = 0; shape < std::size(small_shapes); ++shape) {
            // The size code that the shape's sectors have.
            const bool is_headerless = container == static_cast<uint8_t>(Container::headerless);
            // The codes follow the shape tables: 256, 128, 512 and 256 bytes give 1, 0, 2 and 1.
            // There are only three headerless shapes, so index 3 wraps round to the first and has
            // its code, 3.
            const uint8_t n = is_headerless ? "\3\2\2\3"[shape] : "\1\0\2\1"[shape];
            // clang-format off
            seeds.push_back({container, shape,
                             1, 0, 40, 7, 0, 0, 0, 0,                  // one edit, which adds nothing to an offset
                             0, 0, 0,                                  // the size and the mode are right
                             0, step(Step::write), 0, 1, 2, n, 0, 0,
                             1, step(Step::format), 0, 0, 7, 2, 0xE5, 0,
                             0, step(Step::write), 0, 0, 1, 2, 5, 0,
                             0, step(Step::read), 2, 2, 1, n, 1,
                             0, step(Step::format), 6, 1, 3, 1, 0x40, 2, 0, 4,
                             0, step(Step::put_back),
                             0, step(Step::port_noise), 1, 7, 9, 0x45, 0, 0, 0, 1, n, 1, 0x1B, 0xFF});
            // clang-format on
        }
    }
    return seeds;
}

void fuzz_one(std::span<const uint8_t> bytes) {
    // One machine and folder serve all inputs. That is why the drives are reset at the end, on
    // both paths: the next input writes its image into the same folder.
    static const TestMachine machine;
    const TempFolder& folder = machine.folder();
    FuzzInput input(bytes);
    Image image = damaged_image(input);
    write_sparse(folder, image.name, image.head, image.size);

    Trial trial(folder, image, input);
    if (trial.insert()) {
        trial.run();
    } else {
        // An image that was refused must be left untouched. The expected contents are the head,
        // cut or extended with zeros to the file's size.
        image.head.resize(image.size);
        require(folder.read(image.name) == image.head);
    }
    fdd_init();
}

}  // namespace ovx
