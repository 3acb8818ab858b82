/*
 * Times the delimited-text reader on a million generated rows for each kind of line end. Each
 * timed read is preceded by one of the LF text, and the table shows the medians of both times and
 * of their ratios. The texts are built outside the timed span.
 */
#include "bench/ReaderBench.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/zef/recording/DelimitedText.h"

namespace Bench {
namespace {

constexpr int kRows = 1000000;
constexpr double kInterval = 0.001;  // seconds per row

// The rows, one value each ("85.25"), every line ended by `end`.
std::string Rows(const char* end) {
  std::string text;
  // Eight bytes hold the longest row: "119.99" is six characters and CR LF adds two. The text
  // therefore grows without reallocation.
  text.reserve(static_cast<size_t>(kRows) * 8);
  char value[16];
  for (int i = 0; i < kRows; ++i) {
    std::snprintf(value, sizeof value, "%d.%02d", 60 + i % 60, i % 100);
    text += value;
    text += end;
  }
  return text;
}

// Seconds the reader takes over the text.
double ReadSeconds(const std::string& text) {
  ZefStandIn::Rec::ReadOptions options;
  options.sampleInterval = kInterval;
  LARGE_INTEGER frequency, start, stop;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  const ZefStandIn::Rec::RecordingData data = ZefStandIn::Rec::ParseDelimitedText(text, options, "bench");
  QueryPerformanceCounter(&stop);
  // A wrong row count is reported on stderr, and the time is still returned.
  if (data.records.at(0).Length() != kRows)
    std::fprintf(stderr, "the text reader read %lld rows\n", static_cast<long long>(data.records[0].Length()));
  return static_cast<double>(stop.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Takes a copy because nth_element reorders it. The list must not be empty; an even count gives
// the upper of the two middle values.
double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

}  // namespace

void PrintTextReaderTable(int pairs) {
  const std::string lf = Rows("\n");
  ReadSeconds(lf);  // the first read of a process also pays for its heap's first growth
  std::printf("\nText reader: %d rows of one channel, by line end (medians of %d pairs, each with the LF text)\n\n",
              kRows, pairs);
  std::printf("| Line end | Bytes | s | LF s | ratio to LF |\n|---|---:|---:|---:|---:|\n");
  const struct {
    const char* name;
    const char* end;
  } ends[] = {{"LF", "\n"}, {"CR LF", "\r\n"}, {"CR", "\r"}};
  for (const auto& end : ends) {
    std::fprintf(stderr, "== the text reader, %s\n", end.name);
    const std::string text = Rows(end.end);
    std::vector<double> seconds, lfSeconds, ratios;
    for (int pair = 0; pair < pairs; ++pair) {
      lfSeconds.push_back(ReadSeconds(lf));
      seconds.push_back(ReadSeconds(text));
      // The ratio is taken within a pair, whose reads ran back to back, so slow drift of the
      // machine largely cancels out.
      ratios.push_back(seconds.back() / lfSeconds.back());
    }
    std::printf("| %s | %zu | %.3f | %.3f | %.2f |\n", end.name, text.size(), Median(seconds), Median(lfSeconds),
                Median(ratios));
  }
}

}  // namespace Bench
