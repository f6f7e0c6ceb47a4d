// A plugin for qemu's user-mode emulator that counts the guest instructions executed between two marker calls,
// as callgrind counts them on the desktop: every instruction of the process, the C library's included.
//
//   qemu-arm -plugin build/bin/libovx-instruction-counter.so,out=FILE ./program
//
// Each time the program returns from `ovx_count_begin` the count starts again from zero; each time it enters
// `ovx_count_end` the count so far is written to FILE as "summary: N", the line that callgrind writes. A program that
// marks no region is counted whole, and its count is written when it exits.
//
// With procedures=N, the N procedures that took the most instructions follow each count, as "procedure: COUNT NAME".
// A block of code is counted to the procedure in which it starts.
//
// qemu declares its plugin interface in a header that Debian does not package. The few calls used are declared
// here from their documented form; version 1 of the interface is the one that qemu 7.2 speaks.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

extern "C" {

using qemu_plugin_id_t = uint64_t;
struct qemu_info_t;
struct qemu_plugin_tb;
struct qemu_plugin_insn;

enum qemu_plugin_cb_flags { QEMU_PLUGIN_CB_NO_REGS };
enum qemu_plugin_op { QEMU_PLUGIN_INLINE_ADD_U64 };

using qemu_plugin_vcpu_tb_trans_cb_t = void (*)(qemu_plugin_id_t, qemu_plugin_tb*);
using qemu_plugin_vcpu_udata_cb_t = void (*)(unsigned int vcpu_index, void* userdata);
using qemu_plugin_udata_cb_t = void (*)(qemu_plugin_id_t, void* userdata);

void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t, qemu_plugin_vcpu_tb_trans_cb_t);
void qemu_plugin_register_vcpu_tb_exec_cb(qemu_plugin_tb*, qemu_plugin_vcpu_udata_cb_t, qemu_plugin_cb_flags,
                                          void* userdata);
void qemu_plugin_register_vcpu_tb_exec_inline(qemu_plugin_tb*, qemu_plugin_op, void* pointer, uint64_t immediate);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t, qemu_plugin_udata_cb_t, void* userdata);
size_t qemu_plugin_tb_n_insns(const qemu_plugin_tb*);
qemu_plugin_insn* qemu_plugin_tb_get_insn(const qemu_plugin_tb*, size_t index);
const char* qemu_plugin_insn_symbol(const qemu_plugin_insn*);

[[gnu::visibility("default")]] extern const int qemu_plugin_version;
[[gnu::visibility("default")]] int qemu_plugin_install(qemu_plugin_id_t, const qemu_info_t*, int argc, char** argv);
}

namespace {

// The program is single-threaded while it counts, so one counter serves every virtual processor.
uint64_t executed;
uint64_t at_begin;
bool region_counted = false;
std::string out_path;
size_t procedures_shown = 0;
std::unordered_map<std::string, uint64_t> by_procedure;  // its nodes stay where they are, for the inline additions

void write_procedures(FILE* out) {
    std::vector<std::pair<uint64_t, const std::string*>> ranked;
    for (const auto& [name, count] : by_procedure) ranked.emplace_back(count, &name);
    const size_t shown = std::min(procedures_shown, ranked.size());
    std::partial_sort(ranked.begin(), ranked.begin() + shown, ranked.end(), std::greater<>());
    for (size_t i = 0; i < shown; ++i) {
        std::fprintf(out, "procedure: %llu %s\n", static_cast<unsigned long long>(ranked[i].first),
                     ranked[i].second->c_str());
    }
}

void write_count(uint64_t count) {
    if (FILE* out = std::fopen(out_path.c_str(), "a")) {
        std::fprintf(out, "summary: %llu\n", static_cast<unsigned long long>(count));
        write_procedures(out);
        std::fclose(out);
    }
}

// The block that enters the marker has already been added, so each marker's own instructions are left out.
void on_begin(unsigned int, void*) {
    at_begin = executed;
    for (auto& [name, count] : by_procedure) count = 0;
}
void on_end(unsigned int, void* block_size) {
    write_count(executed - at_begin - reinterpret_cast<uintptr_t>(block_size));
    region_counted = true;
}

void on_exit(qemu_plugin_id_t, void*) {
    if (!region_counted) write_count(executed);
}

bool names(qemu_plugin_tb* block, const char* symbol) {
    const char* found = qemu_plugin_insn_symbol(qemu_plugin_tb_get_insn(block, 0));
    return found && std::strcmp(found, symbol) == 0;
}

void on_translate(qemu_plugin_id_t, qemu_plugin_tb* block) {
    const size_t size = qemu_plugin_tb_n_insns(block);
    qemu_plugin_register_vcpu_tb_exec_inline(block, QEMU_PLUGIN_INLINE_ADD_U64, &executed, size);
    if (procedures_shown) {
        const char* symbol = qemu_plugin_insn_symbol(qemu_plugin_tb_get_insn(block, 0));
        uint64_t& count = by_procedure[symbol ? symbol : "?"];
        qemu_plugin_register_vcpu_tb_exec_inline(block, QEMU_PLUGIN_INLINE_ADD_U64, &count, size);
    }
    if (names(block, "ovx_count_begin")) {
        qemu_plugin_register_vcpu_tb_exec_cb(block, on_begin, QEMU_PLUGIN_CB_NO_REGS, nullptr);
    } else if (names(block, "ovx_count_end")) {
        qemu_plugin_register_vcpu_tb_exec_cb(block, on_end, QEMU_PLUGIN_CB_NO_REGS,
                                             reinterpret_cast<void*>(static_cast<uintptr_t>(size)));
    }
}

}  // namespace

const int qemu_plugin_version = 1;

int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t*, int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "out=", 4) == 0) out_path = argv[i] + 4;
        if (std::strncmp(argv[i], "procedures=", 11) == 0) procedures_shown = std::strtoul(argv[i] + 11, nullptr, 10);
    }
    if (out_path.empty()) {
        std::fputs("instruction counter: give the output file as out=FILE\n", stderr);
        return -1;
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, on_translate);
    qemu_plugin_register_atexit_cb(id, on_exit, nullptr);
    return 0;
}
