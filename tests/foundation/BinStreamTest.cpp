/*
 * Checks the binary stream classes by writing values into an IStream, reading them back, and
 * comparing the bytes, the values and the error states. Writers hold data in a buffer and send the
 * rest out when they are destroyed, so many tests write in an inner block and look at the IStream
 * only after it closes. Rewound then moves the same IStream back to its start for a reader.
 * Scripted streams cut transfers short or make them fail, and hand-built bytes stand for older or
 * malformed data. The global allocation functions are replaced here so that a test can see the
 * largest request made during one read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/MissingValue.h"
#include "foundation/StorageStream.h"
#include "foundation/XMVN.h"
#include "tests/support/TestStreams.h"
#include "tests/support/TestSupport.h"

// The largest single allocation while probing: a corrupt string count must not turn into a
// huge allocation.
namespace {
// Switched on just around the read under test and off again before any check, so that the test
// framework's own allocations are not counted.
bool probing = false;
std::size_t largestAllocation = 0;
}  // namespace

// This replaces allocation for the whole program, not just for this file. It notes the largest
// single request, not a sum. A size of zero is turned into one byte, and failure throws bad_alloc
// because callers of this form do not expect null.
void* operator new(std::size_t size) {
  if (probing && size > largestAllocation) largestAllocation = size;
  if (void* block = HeapAlloc(GetProcessHeap(), 0, size ? size : 1)) return block;
  throw std::bad_alloc();
}
// Blocks come from HeapAlloc on the process heap, so they must go back to that same heap.
void operator delete(void* block) noexcept {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace {

using Bytes = std::vector<std::uint8_t>;
using MVN::String;
using TestStreams::Contents;
using TestStreams::MemoryStream;

// Releases a COM pointer at the end of a test.
struct Held {
  // Takes over the reference it is given without an AddRef and releases it once. A copy would
  // release the same reference a second time.
  IStream* stream;
  ~Held() { stream->Release(); }
  operator IStream*() const { return stream; }
};

// Puts the lowest byte first, whatever the machine's own order: 0x80000001 becomes 01 00 00 80.
Bytes Le32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 24)};
}
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// The third byte is the version: 0x14 is 20, the number readers report. The version 10 header used
// below differs only there, with 0x0A.
const Bytes kHeader = {0xAA, 0xAA, 0x14, 0x55};

// The stream moved back to its start, for reading what was written.
IStream* Rewound(IStream* stream) {
  LARGE_INTEGER start = {};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  return stream;
}

// The bytes a save writes after the header.
template <class Write>
Bytes Saved(Write write) {
  Held stream{MemoryStream()};
  {
    MVN::StorageBinOStreamLite out(stream);
    write(out);
    // The status has to be read while the writer exists. The closing brace then sends the buffered
    // bytes out, and without it Contents would miss them.
    EXPECT_EQ(out.GetStatus(), S_OK);
  }
  Bytes all = Contents(stream);
  // The header is checked and cut off here, so callers compare only what they wrote themselves.
  EXPECT_EQ(Bytes(all.begin(), all.begin() + 4), kHeader);
  return Bytes(all.begin() + 4, all.end());
}

TEST(BinStream, WritesTheHeaderAndTheStringEncoding) {
  EXPECT_EQ(Saved([](MVN::BinOStream&) {}), Bytes());
  // A string is a marker, a count, the negated count and UTF-16 text. The count includes the
  // terminating null, so "ab" gives 3 and -3 (0xFFFFFFFD), and the empty string below gives 1 and
  // -1.
  EXPECT_EQ(Saved([](MVN::BinOStream& out) { out << String(L"ab"); }),
            (Bytes{0x01, 0x00, 0x00, 0x80, 0x03, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 0x61, 0, 0x62, 0, 0, 0}));
  EXPECT_EQ(Saved([](MVN::BinOStream& out) { out << String(); }),
            (Bytes{0x01, 0x00, 0x00, 0x80, 0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}));
  // A bool is a 32-bit integer; a one-byte flag is written as a char.
  EXPECT_EQ(Saved([](MVN::BinOStream& out) { out << true << static_cast<char>(1); }), (Bytes{1, 0, 0, 0, 1}));
  // The header is in the IStream once the stream is flushed, before it goes.
  Held stream{MemoryStream()};
  MVN::StorageBinOStreamLite out(stream);
  EXPECT_TRUE(Contents(stream).empty());
  EXPECT_EQ(out.Flush()->GetStatus(), S_OK);
  EXPECT_EQ(Contents(stream), kHeader);
}

TEST(BinStream, EveryValueTypeRoundTrips) {
  const String longText(std::wstring(700, L'\x00E9').c_str());  // 1400 bytes: crosses the buffer
  Held stream{MemoryStream()};
  {
    MVN::StorageBinOStreamLite out(stream);
    out << 'c' << static_cast<std::int16_t>(-2) << static_cast<std::uint16_t>(65535) << -123456789
        << 4000000000u << 1.25f << -2.5e300 << static_cast<std::int64_t>(-1) << 18446744073709551615ull << true
        << false << String(L"text") << String() << longText << MVN::MissingFloat() << MVN::MissingDouble();
    // The same through the interface.
    MVN::IBinOutStream& face = out;
    // These calls go into the same stream as the operators above, so the reader must fetch them in
    // this order after the operator values.
    face.WriteInt32(77);
    face.WriteDouble(0.125);
    face.WriteStringInterface(String(L"via interface").Interface());
    const char raw[3] = {1, 2, 3};
    face.WriteBytes(raw, 3);
    EXPECT_EQ(face.GetStatus(), S_OK);
  }
  MVN::StorageBinIStreamLite in(Rewound(stream));
  EXPECT_EQ(in.Version(), 20);
  char c = 0;
  std::int16_t s = 0;
  std::uint16_t us = 0;
  int i = 0;
  unsigned u = 0;
  float f = 0;
  double d = 0;
  std::int64_t ll = 0;
  std::uint64_t ull = 0;
  // The starting values are the opposite of what is expected, as is the "x" in the string below,
  // so a read that does nothing cannot pass.
  bool yes = false, no = true;
  String text, empty(L"x"), longRead;
  // The missing values are read into integers of the same width, so their exact bit patterns are
  // compared rather than their values as floating-point numbers.
  std::uint32_t missingFloat = 0;
  std::uint64_t missingDouble = 0;
  in >> c >> s >> us >> i >> u >> f >> d >> ll >> ull >> yes >> no >> text >> empty >> longRead >> missingFloat >>
      missingDouble;
  EXPECT_EQ(c, 'c');
  EXPECT_EQ(s, -2);
  EXPECT_EQ(us, 65535);
  EXPECT_EQ(i, -123456789);
  EXPECT_EQ(u, 4000000000u);
  EXPECT_EQ(f, 1.25f);
  EXPECT_EQ(d, -2.5e300);
  EXPECT_EQ(ll, -1);
  EXPECT_EQ(ull, 18446744073709551615ull);
  EXPECT_TRUE(yes);
  EXPECT_FALSE(no);
  EXPECT_EQ(text, L"text");
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(longRead, longText);
  EXPECT_EQ(missingFloat, MVN::kMissingFloatBits);
  EXPECT_EQ(missingDouble, MVN::kMissingDoubleBits);

  MVN::IBinInStream& face = in;
  std::int32_t value = 0;
  EXPECT_EQ(face.ReadInt32(&value), S_OK);
  EXPECT_EQ(value, 77);
  EXPECT_EQ(face.ReadDouble(&d), S_OK);
  EXPECT_EQ(d, 0.125);
  MVN::IMVNString* read = nullptr;
  EXPECT_EQ(face.ReadStringInterface(&read), S_OK);
  String adopted;
  adopted.AttachInterface(read);
  EXPECT_EQ(adopted, L"via interface");
  char raw[3] = {};
  EXPECT_EQ(face.ReadBytes(raw, 3), S_OK);
  EXPECT_EQ(raw[2], 3);
  long version = 0;
  EXPECT_EQ(face.GetVersion(&version), S_OK);
  EXPECT_EQ(version, 20);
  EXPECT_EQ(face.ReadChar(&c), E_FAIL);  // the end of the data
  // The read that meets the end of the data stores 0xFF in the target. A ReadChar on a stream that
  // has already failed leaves the target alone, as the truncation test shows.
  EXPECT_EQ(static_cast<unsigned char>(c), 0xFF);
}

TEST(BinStream, ReadsStreamsWithoutHeaderAndOlderVersions) {
  Held headerless{MemoryStream(Le32(3) + Le32(9))};
  MVN::StorageBinIStreamLite old(headerless);
  int first = 0, second = 0;
  old >> first >> second;
  // Without a header the version is 1, and the four bytes examined for it are not lost: they come
  // back as the first value, 3.
  EXPECT_EQ(old.Version(), 1);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(second, 9);

  // Legacy strings: a count, then 8-bit text.
  Held legacy{MemoryStream(Le32(3) + Bytes{'a', 'b', 'c'} + Le32(4) + Bytes{'x', 'y', 'z', 0})};
  // The count may leave out the terminating null (3 for abc) or include it (4 for xyz); both read
  // as three characters.
  MVN::StorageBinIStreamLite legacyIn(legacy);
  String abc, xyz;
  legacyIn >> abc >> xyz;
  EXPECT_EQ(abc, L"abc");
  EXPECT_EQ(xyz, L"xyz");

  // Version 10 reads the marker form, in UTF-16 or (top bit clear) 8-bit.
  Held ten{MemoryStream(Le32(0x550AAAAA) + Le32(1) + Le32(3) + Le32(0xFFFFFFFD) + Bytes{'a', 'b', 'c'})};
  MVN::StorageBinIStreamLite tenIn(ten);
  String narrow;
  tenIn >> narrow;
  EXPECT_EQ(tenIn.Version(), 10);
  EXPECT_EQ(narrow, L"abc");
  // The 8-bit text has no terminating null in the data, and none is counted in the length.
  EXPECT_EQ(narrow.Length(), 3);
  EXPECT_EQ(tenIn.GetStatus(), S_OK);

  Held empty{MemoryStream()};
  MVN::StorageBinIStreamLite emptyIn(empty);
  // With no bytes at all the version is 1 as for headerless data, but the status already reports
  // failure before any value is read.
  EXPECT_EQ(emptyIn.Version(), 1);
  EXPECT_EQ(emptyIn.GetStatus(), E_FAIL);
}

TEST(BinStream, MalformedStringsThrowWithoutAllocatingForTheirCount) {
  const Bytes wide = kHeader + Le32(0x80000001);
  // Each row breaks one rule. The first pairs 3 with -2. The second pairs -5 with 5, which agree
  // but are negative. The third has a matching pair, yet 0x40000000 characters would need 2 GB.
  // The fourth promises 1000 characters with 10 bytes left. The last two are plain 8-bit counts
  // outside 0 to 64000.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"count and check disagree", wide + Le32(3) + Le32(0xFFFFFFFE) + Bytes(6, 0)},
      {"negative count", wide + Le32(0xFFFFFFFB) + Le32(5) + Bytes(10, 0)},
      {"huge count", wide + Le32(0x40000000) + Le32(0xC0000000) + Bytes(10, 0)},
      {"count beyond the data", wide + Le32(1000) + Le32(static_cast<std::uint32_t>(-1000)) + Bytes(10, 0)},
      {"legacy count above 64000", Le32(64001) + Bytes(10, 'a')},
      {"negative legacy count", Le32(0xFFFFFFF0) + Bytes(10, 'a')},
  };
  for (const Case& c : cases) {
    Held stream{MemoryStream(c.bytes)};
    MVN::StorageBinIStreamLite in(stream);
    String target(L"before");
    largestAllocation = 0;
    // Set after the stream and the target exist, so only the read itself is measured.
    probing = true;
    try {
      in >> target;
      probing = false;
      ADD_FAILURE() << c.what << ": no exception";
    } catch (const XMVN& e) {
      probing = false;
      EXPECT_EQ(e.Code(), MVN::kMalformedStreamString) << c.what;
    }
    EXPECT_LT(largestAllocation, 4096u) << c.what;
    // The target is changed only once a string has been read in full, so an exception leaves its
    // old text.
    EXPECT_EQ(target, L"before") << c.what;
  }
  // Through the interface the same failure is a result code.
  Held stream{MemoryStream(cases[0].bytes)};
  MVN::StorageBinIStreamLite in(stream);
  // Starts as a value that is not null, so the check below proves that a failed read clears the
  // pointer.
  MVN::IMVNString* text = reinterpret_cast<MVN::IMVNString*>(1);
  EXPECT_EQ(static_cast<MVN::IBinInStream&>(in).ReadStringInterface(&text), MVN::kMalformedStreamString);
  EXPECT_EQ(text, nullptr);

  // The legacy limit itself is accepted.
  Held limit{MemoryStream(Le32(64000) + Bytes(64000, 'q'))};
  MVN::StorageBinIStreamLite limitIn(limit);
  String longest;
  limitIn >> longest;
  EXPECT_EQ(longest.Length(), 64000);
}

TEST(BinStream, ABufferThatCannotTellTheDataLeftReadsAHugeCountInSteps) {
  std::string data("\xAA\xAA\x14\x55", 4);
  // The marker, then a count of 0x10000000 and its negation. They agree, so the count looks valid,
  // though only 100 bytes of text follow.
  for (std::uint32_t v : {0x80000001u, 0x10000000u, 0xF0000000u}) data.append(reinterpret_cast<char*>(&v), 4);
  data.append(100, 'x');
  std::stringbuf buffer(data, std::ios_base::in);
  MVN::BinIStream in(&buffer);
  // Over a plain buffer the header is read by an explicit call. The storage readers in the other
  // tests have their version without one.
  in.ReadHeader();
  ASSERT_EQ(in.Version(), 20);
  String target(L"before");
  largestAllocation = 0;
  probing = true;
  in >> target;
  probing = false;
  // The limit is 131,136 bytes. The text may grow only as data really arrives, so the read ends in
  // a failed state with an empty string instead of one huge request.
  EXPECT_LE(largestAllocation, 2u * 64 * 1024 + 64);  // one step of the text, not 512 MB
  EXPECT_TRUE(target.IsEmpty());
  EXPECT_EQ(in.GetStatus(), E_FAIL);
}

TEST(BinStream, ATruncatedStreamStopsEveryLaterRead) {
  Held stream{MemoryStream(kHeader + Le32(5) + Bytes{1, 2})};
  MVN::StorageBinIStreamLite in(stream);
  int first = 0, second = -7, third = -8;
  in >> first;
  EXPECT_EQ(in.GetStatus(), S_OK);
  in >> second;  // only two bytes left
  EXPECT_EQ(in.State(), MVN::BinStream::kTransferFailed);
  // A value that arrives only in part is dropped, so the target keeps -7 and not a mixture of old
  // and new bytes.
  EXPECT_EQ(second, -7);
  in >> third;
  EXPECT_EQ(third, -8);
  String text(L"kept?");
  in >> text;
  // Strings differ from numbers here: on a failed stream the target is emptied, not kept.
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(first, 5);
  char c = 'k';
  EXPECT_EQ(static_cast<MVN::IBinInStream&>(in).ReadChar(&c), E_FAIL);
  EXPECT_EQ(c, 'k');
}

TEST(BinStream, WritesThroughInPiecesOfTheBuffer) {
  Held memory{MemoryStream()};
  auto* scripted = new TestStreams::ScriptedStream(memory);
  // The test holds its own reference, because it reads the recorded writes after the writer has
  // gone.
  scripted->AddRef();
  {
    MVN::StorageBinOStreamLite out(scripted);
    std::vector<char> bytes(1500, 'w');
    out.WriteRaw(bytes.data(), bytes.size());
    // 4 header bytes and 1500 payload bytes make 1504. The first 1024 go out when the buffer is
    // full; the other 480 wait for the destructor.
    EXPECT_EQ(scripted->writes, std::vector<ULONG>{1024});
  }
  EXPECT_EQ(scripted->writes, (std::vector<ULONG>{1024, 480}));
  EXPECT_EQ(Contents(memory).size(), 1504u);
  scripted->Release();
}

TEST(BinStream, SeekingBackInsideTheBufferOverwritesAndKeepsWhatFollows) {
  Held stream{MemoryStream()};
  {
    MVN::StorageBinOStreamLite out(stream);
    long mark = 0;
    out.GetPosition(&mark);
    // Positions count the header, even while it is still only in the buffer.
    EXPECT_EQ(mark, 4);
    out << 0 << 2 << 3;
    // Returns to the first integer, so 1 replaces 0 and the position becomes 8. The final flush
    // must still write up to the old end, or 2 and 3 would be lost.
    out.SeekTo(mark);
    out << 1;
    long now = 0;
    out.GetPosition(&now);
    EXPECT_EQ(now, 8);
    EXPECT_EQ(out.GetStatus(), S_OK);
  }
  EXPECT_EQ(Contents(stream), kHeader + Le32(1) + Le32(2) + Le32(3));

  // Farther back, past what was already written out: the IStream itself moves.
  Held distant{MemoryStream()};
  {
    MVN::StorageBinOStreamLite out(distant);
    std::vector<char> fill(2000, 'f');
    // 2004 bytes are more than the 1024-byte buffer holds, so position 4 has already left for the
    // IStream.
    out.WriteRaw(fill.data(), fill.size());
    out.SeekTo(4);
    // Lowest byte first, this number is the letters A, B, C, D. The f after them shows that only
    // four bytes were replaced.
    out << 0x44434241;
  }
  Bytes written = Contents(distant);
  ASSERT_EQ(written.size(), 2004u);
  EXPECT_EQ(Bytes(written.begin() + 4, written.begin() + 9), (Bytes{'A', 'B', 'C', 'D', 'f'}));
}

TEST(BinStream, ShortReadsFromTheIStreamAreJoined) {
  Held memory{MemoryStream()};
  {
    MVN::StorageBinOStreamLite out(memory);
    out << 1.5 << String(L"pieces") << 42;
  }
  auto* scripted = new TestStreams::ScriptedStream(Rewound(memory));
  scripted->AddRef();
  // Each read hands over at most 3 bytes, so even the 8-byte double has to be put together from
  // several reads.
  scripted->readPiece = 3;
  {
    MVN::StorageBinIStreamLite in(scripted);
    double d = 0;
    String s;
    int i = 0;
    in >> d >> s >> i;
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(s, L"pieces");
    EXPECT_EQ(i, 42);
    EXPECT_EQ(in.GetStatus(), S_OK);
  }
  scripted->Release();
}

TEST(BinStream, AFailingIStreamShowsInTheStatus) {
  // With 10 bytes of payload, all 14 stay in the buffer and the failure appears only in the flush.
  // With 3000, the buffer has to be emptied while writing, so the transfer fails first and the
  // later flush does not replace that state. In the last row 3004 bytes fit into 5000.
  struct Case {
    const char* what;
    ULONG writable;
    std::size_t payload;
    long expected;  // error state after the payload and a flush
  } cases[] = {
      {"the flush fails", 2, 10, MVN::BinStream::kNoBuffer},
      {"a full buffer fails to go out", 100, 3000, MVN::BinStream::kTransferFailed},
      {"everything fits", 5000, 3000, MVN::BinStream::kGood},
  };
  for (const Case& c : cases) {
    Held memory{MemoryStream()};
    auto* scripted = new TestStreams::ScriptedStream(memory);
    scripted->AddRef();
    scripted->writableBytes = c.writable;
    {
      MVN::StorageBinOStreamLite out(scripted);
      std::vector<char> bytes(c.payload, 'p');
      out.WriteRaw(bytes.data(), bytes.size());
      MVN::IBinOutStream* flushed = out.Flush();
      // Flush returns the writer's own interface, which is what lets a status check be chained to
      // it.
      EXPECT_EQ(flushed, static_cast<MVN::IBinOutStream*>(&out));
      EXPECT_EQ(out.State(), c.expected) << c.what;
      EXPECT_EQ(out.GetStatus(), c.expected ? E_FAIL : S_OK) << c.what;
      if (c.expected == MVN::BinStream::kGood) {
        EXPECT_EQ(Contents(memory).size(), c.payload + 4);
      }
    }
    scripted->Release();
  }
}

TEST(BinStream, AnUnusableIStreamMakesEveryOperationANoOp) {
  Held memory{MemoryStream(kHeader + Le32(8))};
  auto* broken = new TestStreams::ScriptedStream(memory);
  broken->AddRef();
  // When Stat fails, no buffer is set up at all: the header is not looked for, the version stays
  // 0, and reads and writes leave values and memory untouched.
  broken->failStat = true;
  {
    MVN::StorageBinIStreamLite in(broken);
    EXPECT_EQ(in.State(), MVN::BinStream::kNoBuffer);
    EXPECT_EQ(in.Version(), 0);
    int value = -1;
    in >> value;
    EXPECT_EQ(value, -1);
    MVN::StorageBinOStreamLite out(broken);
    EXPECT_EQ(out.State(), MVN::BinStream::kNoBuffer);
    out << 5;
    out.Flush();
    EXPECT_EQ(out.State(), MVN::BinStream::kNoBuffer);
  }
  EXPECT_EQ(Contents(memory).size(), 8u);
  broken->failStat = false;
  broken->mode = STGM_WRITE;
  {
    MVN::StorageBinIStreamLite writeOnly(broken);
    EXPECT_EQ(writeOnly.Version(), 1);
    // A write-only IStream does get a buffer, so this is a failed transfer, with version 1 as for
    // an empty stream.
    EXPECT_EQ(writeOnly.State(), MVN::BinStream::kTransferFailed);
  }
  // Memory streams report the read-only mode (0) and are written all the same.
  broken->mode = STGM_READ;
  {
    MVN::StorageBinOStreamLite out(broken);
    out << 9;
    EXPECT_EQ(out.Flush()->GetStatus(), S_OK);
  }
  // Header and integer are 8 bytes and take the place of the 8 already there, so the size does not
  // change.
  EXPECT_EQ(Contents(memory).size(), 8u);
  broken->Release();
}

TEST(BinStream, ResetStartsAFreshStreamAndReleasesTheAttachedObject) {
  Held stream{MemoryStream()};
  Held attached{MemoryStream()};
  {
    MVN::StorageBinOStreamLite out(stream);
    out.AttachObject(attached);
    // AddRef is used to look at the count: the test's reference, the writer's and this one make 3.
    // The Release takes the extra one back. After Reset the writer's share is gone and the same
    // probe gives 2.
    EXPECT_EQ(attached.stream->AddRef(), 3u);
    attached.stream->Release();
    // More than a buffer's worth, so part of the old data is already in the IStream when Reset is
    // called and has to be removed there too.
    std::vector<char> old(3000, 'o');
    out.WriteRaw(old.data(), old.size());
    out.Reset();
    EXPECT_EQ(attached.stream->AddRef(), 2u);
    attached.stream->Release();
    out << String(L"new");
  }
  MVN::StorageBinIStreamLite in(Rewound(stream));
  String text;
  in >> text;
  EXPECT_EQ(in.Version(), 20);
  EXPECT_EQ(text, L"new");
  // Header 4, then marker, count and check 12, then "new" with its null 8. A total of 24 proves
  // that the old bytes were cut off and not merely overwritten.
  EXPECT_EQ(Contents(stream).size(), 4u + 12 + 8);
}

TEST(BinStream, AReaderLeavesTheIStreamAtWhatItConsumed) {
  Held stream{MemoryStream(kHeader + Le32(1) + Bytes(3000, 'r'))};
  {
    MVN::StorageBinIStreamLite in(stream);
    int value = 0;
    in >> value;
    long position = 0;
    EXPECT_EQ(in.GetPosition(&position), S_OK);
    EXPECT_EQ(position, 8);
  }
  // The reader fetches ahead into its buffer, so on destruction it has to move the IStream back to
  // 8, just after the header and one integer. Whoever reads on from there would otherwise skip
  // data.
  EXPECT_EQ(TestStreams::PositionOf(stream), 8u);
}

TEST(BinStream, ABufferThatThrowsCountsAsAFailedTransfer) {
  // No buffer area is ever set, so the first write calls overflow, the first read calls underflow,
  // and a flush calls sync.
  struct Throwing : std::streambuf {
    int_type overflow(int_type) override { throw std::runtime_error("full"); }
    int_type underflow() override { throw std::runtime_error("gone"); }
    int sync() override { throw std::bad_alloc(); }
  } buffer;
  MVN::BinOStream out(&buffer);
  EXPECT_EQ(static_cast<MVN::IBinOutStream&>(out).WriteLong(5), E_FAIL);
  EXPECT_EQ(out.State(), MVN::BinStream::kTransferFailed);
  MVN::BinOStream flushed(&buffer);
  flushed.Flush();
  // A flush that throws leaves the same state as one that reports failure, which differs from the
  // state after a failed write or read.
  EXPECT_EQ(flushed.State(), MVN::BinStream::kNoBuffer);
  MVN::BinIStream in(&buffer);
  int value = 3;
  in >> value;
  EXPECT_EQ(value, 3);
  EXPECT_EQ(in.State(), MVN::BinStream::kTransferFailed);
}

TEST(BinStream, InterfaceOperationsRefuseNullsAndIgnoreNegativeCounts) {
  Held stream{MemoryStream()};
  MVN::StorageBinOStreamLite out(stream);
  MVN::IBinOutStream& writer = out;
  EXPECT_EQ(writer.QueryInterface(IID_IUnknown, nullptr), E_NOTIMPL);
  // AddRef and Release both answer 1: references are not counted, and Release does not destroy the
  // object, which lives on the stack here.
  EXPECT_EQ(writer.AddRef(), 1u);
  EXPECT_EQ(writer.Release(), 1u);
  // A count of zero or less succeeds before the pointer matters; null is refused only when there
  // are bytes to copy.
  EXPECT_EQ(writer.WriteBytes(nullptr, 0), S_OK);
  EXPECT_EQ(writer.WriteBytes(nullptr, -4), S_OK);
  EXPECT_EQ(writer.WriteBytes(nullptr, 4), E_POINTER);
  EXPECT_EQ(writer.WriteStringInterface(nullptr), E_POINTER);
  EXPECT_EQ(writer.Reserved6(), E_NOTIMPL);
  writer.Flush();
  // None of the refused calls left a byte behind.
  EXPECT_EQ(Contents(stream), kHeader);

  MVN::StorageBinIStreamLite in(Rewound(stream));
  MVN::IBinInStream& reader = in;
  EXPECT_EQ(reader.ReadLong(nullptr), E_POINTER);
  EXPECT_EQ(reader.ReadBytes(nullptr, -1), S_OK);
  EXPECT_EQ(reader.ReadStringInterface(nullptr), E_POINTER);
  EXPECT_EQ(reader.Seek(0), E_NOTIMPL);
  // Refused arguments are reported by the call alone and do not put the stream into a failed
  // state.
  EXPECT_EQ(reader.GetStatus(), S_OK);
}

}  // namespace
