// One keystroke in the address book's search with 10,000 contacts: the filter over every
// contact (the prefix and initials rule, then pinyin for a query of letters) and the
// names of the rows the list then shows, the model's part without windows.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "addressbook/address_book_list.h"

namespace folvane {
namespace {

// Names of two or three GB2312 characters of the pinyin-sorted level, and one in ten
// in Latin letters.
std::vector<Contact> MakeContacts(std::size_t count) {
  std::mt19937 random(12);
  std::uniform_int_distribution<int> lead(0xB0, 0xD7), trail(0xA1, 0xFE), length(2, 3), latin(0, 9);
  std::vector<Contact> contacts;
  contacts.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string name;
    if (latin(random) == 0) {
      name = "Zhang" + std::to_string(i);
    } else {
      for (int c = length(random); c > 0; --c) {
        name += static_cast<char>(lead(random));
        name += static_cast<char>(trail(random));
      }
    }
    Contact contact = NewContact(name);
    contact.fields[0].value = "13800000000";
    contacts.push_back(std::move(contact));
  }
  return contacts;
}

constexpr std::size_t kRowsPerPage = 20;

void Keystroke(benchmark::State& state, const char* query) {
  AddressBookList list(MakeContacts(10000));
  for (auto _ : state) {
    list.Filter(query);
    // The list asks only for the rows it shows: a page of them.
    for (std::size_t row = 0; row < list.RowCount() && row < kRowsPerPage; ++row) {
      benchmark::DoNotOptimize(list.ContactOfRow(row).name.data());
    }
  }
  list.Filter(query);
  state.counters["rows"] = static_cast<double>(list.RowCount());
}

BENCHMARK_CAPTURE(Keystroke, empty_query_all_rows, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Keystroke, z, "z")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Keystroke, zs, "zs")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Keystroke, Zhang1, "Zhang1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Keystroke, zhangs, "zhangs")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Keystroke, zhangsanfeng, "zhangsanfeng")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace folvane
