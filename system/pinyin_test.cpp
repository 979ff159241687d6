#include "system/pinyin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace folvane {
namespace {

// Names in code page 936 bytes, with the name in a comment.
TEST(Pinyin, QueriesReadOverTheNamesCharacters) {
  struct Case {
    const char* name;
    const char* query;
    bool matches;
  };
  const Case cases[] = {
      {"\xD5\xC5\xC8\xFD", "zs", true},                    // 张三
      {"\xD5\xC5\xC8\xFD", "zhangsan", true},              // 张三
      {"\xD5\xC5\xC8\xFD", "zhangs", true},                // 张三
      {"\xD5\xC5\xC8\xFD", "zsan", true},                  // 张三
      {"\xD5\xC5\xC8\xFD", "zhs", true},                   // 张三
      {"\xD5\xC5\xC8\xFD", "ZS", true},                    // 张三
      {"\xD5\xC5\xC8\xFD", "ZhangSan", true},              // 张三
      {"\xD5\xC5\xC8\xFD", "z", true},                     // 张三
      {"\xD5\xC5\xC8\xFD", "zh", true},                    // 张三
      {"\xD5\xC5\xC8\xFD", "zha", true},                   // 张三
      {"\xD5\xC5\xC8\xFD", "zhang", true},                 // 张三
      {"\xD5\xC5\xC8\xFD", "san", true},                   // 张三
      {"\xD5\xC5\xC8\xFD", "s", true},                     // 张三
      {"\xD5\xC5\xC8\xFD", "sa", true},                    // 张三
      {"\xD5\xC5\xC8\xFD", "zz", false},                   // 张三
      {"\xD5\xC5\xC8\xFD", "sz", false},                   // 张三
      {"\xD5\xC5\xC8\xFD", "zhangsanx", false},            // 张三
      {"\xD5\xC5\xC8\xFD", "zhsan", true},                 // 张三
      {"\xD5\xC5\xC8\xFD", "zangsan", false},              // 张三
      {"\xD5\xC5\xC8\xFD", "zhangsn", false},              // 张三
      {"\xD5\xC5\xC8\xFD", "hs", false},                   // 张三
      {"\xD5\xC5\xC8\xFD", "zhangsa", true},               // 张三
      {"\xD5\xC5\xC8\xFD", "zsa", true},                   // 张三
      {"\xD5\xC5\xC8\xFD", "x", false},                    // 张三
      {"\xD5\xC5\xC8\xFD", "", false},                     // 张三
      {"\xD4\xF8\xD0\xA1\xC3\xF7", "zxm", true},           // 曾小明
      {"\xD4\xF8\xD0\xA1\xC3\xF7", "cxm", true},           // 曾小明
      {"\xD4\xF8\xD0\xA1\xC3\xF7", "zengxm", true},        // 曾小明
      {"\xD4\xF8\xD0\xA1\xC3\xF7", "cengxiaoming", true},  // 曾小明
      {"\xD4\xF8\xD0\xA1\xC3\xF7", "zengxiaom", true},     // 曾小明
      {"\xD4\xF8\xD0\xA1\xC3\xF7", "zx", true},            // 曾小明
      {"\xD4\xF8\xD0\xA1\xC3\xF7", "xm", true},            // 曾小明
      {"\xD4\xF8\xD0\xA1\xC3\xF7", "xiaoming", true},      // 曾小明
      {"\xD4\xF8\xD0\xA1\xC3\xF7", "zm", false},           // 曾小明
      {"\xB5\xA5\xCC\xEF\xB7\xBC", "stf", true},           // 单田芳
      {"\xB5\xA5\xCC\xEF\xB7\xBC", "shantf", true},        // 单田芳
      {"\xB5\xA5\xCC\xEF\xB7\xBC", "dtf", true},           // 单田芳
      {"\xB5\xA5\xCC\xEF\xB7\xBC", "ctf", true},           // 单田芳
      {"\xB5\xA5\xCC\xEF\xB7\xBC", "shtf", true},          // 单田芳
      {"\xB5\xA5\xCC\xEF\xB7\xBC", "dantianfang", true},   // 单田芳
      {"\xBD\xE2\xCF\xFE\xB6\xAB", "xxd", true},           // 解晓东
      {"\xBD\xE2\xCF\xFE\xB6\xAB", "jxd", true},           // 解晓东
      {"\xBD\xE2\xCF\xFE\xB6\xAB", "xiexd", true},         // 解晓东
      {"\xBD\xE2\xCF\xFE\xB6\xAB", "jiexiaodong", true},   // 解晓东
      {"\xC7\xF8\xD6\xBE\xC7\xBF", "ozq", true},           // 区志强
      {"\xC7\xF8\xD6\xBE\xC7\xBF", "ouzq", true},          // 区志强
      {"\xC7\xF8\xD6\xBE\xC7\xBF", "quzhiqiang", true},    // 区志强
      {"\xC7\xF8\xD6\xBE\xC7\xBF", "ozhq", true},          // 区志强
      {"\xC7\xF8\xD6\xBE\xC7\xBF", "ouzhiq", true},        // 区志强
      {"\xD2\xF4\xC0\xD6", "yy", true},                    // 音乐
      {"\xD2\xF4\xC0\xD6", "yl", true},                    // 音乐
      {"\xD2\xF4\xC0\xD6", "yinyue", true},                // 音乐
      {"\xD2\xF4\xC0\xD6", "yinle", true},                 // 音乐
      {"\xD2\xF4\xC0\xD6", "yinl", true},                  // 音乐
      {"\xD2\xF4\xC0\xD6", "yiny", true},                  // 音乐
      {"\xD2\xF4\xC0\xD6", "yinlu", false},                // 音乐
      {"\xC2\xCC\xC9\xAB", "ls", true},                    // 绿色
      {"\xC2\xCC\xC9\xAB", "lvse", true},                  // 绿色
      {"\xC2\xCC\xC9\xAB", "luse", true},                  // 绿色
      {"\xC2\xCC\xC9\xAB", "lvs", true},                   // 绿色
      {"\xC5\xAE\xB6\xF9", "ne", true},                    // 女儿
      {"\xC5\xAE\xB6\xF9", "nver", true},                  // 女儿
      {"\xC5\xAE\xB6\xF9", "nv", true},                    // 女儿
      {"\xD8\xC1\xB9\xD9", "qg", true},                    // 亓官
      {"\xD8\xC1\xB9\xD9", "qiguan", true},                // 亓官
      {"\xD8\xA2", "j", true},                             // 丌
      {"\xD8\xA2", "ji", true},                            // 丌
      {"\xD8\xA2", "q", true},                             // 丌
      {"\xDB\xB3\xC1\xEA", "yl", true},                    // 鄢陵
      {"\xDB\xB3\xC1\xEA", "yanling", true},               // 鄢陵
      {"\xDA\xF5\xBD\xAD", "hj", true},                    // 邗江
      {"\xDA\xF5\xBD\xAD", "hanjiang", true},              // 邗江
      {"\xDAS", "yun", true},                              // 赟
      {"\xDAS", "y", true},                                // 赟
      {"\x95N", "sheng", true},                            // 昇
      {"\x86\xB4", "zhe", true},                           // 喆
      {"\xEE"
       "E",
       "di", true},  // 頔
      {"2"
       "0"
       "2"
       "4\xC4\xEA\xB1\xA8\xB8\xE6",
       "2024nbg", false},  // 2024年报告
      {"2"
       "0"
       "2"
       "4\xC4\xEA\xB1\xA8\xB8\xE6",
       "nb", true},  // 2024年报告
      {"2"
       "0"
       "2"
       "4\xC4\xEA\xB1\xA8\xB8\xE6",
       "nianbaogao", true},  // 2024年报告
      {"2"
       "0"
       "2"
       "4\xC4\xEA\xB1\xA8\xB8\xE6",
       "2024", false},  // 2024年报告
      {"A\xD7\xF9"
       "3\xC2\xA5",
       "az3l", false},  // A座3楼
      {"A\xD7\xF9"
       "3\xC2\xA5",
       "azuo3lou", false},  // A座3楼
      {"A\xD7\xF9"
       "3\xC2\xA5",
       "zuo3", false},  // A座3楼
      {"A\xD7\xF9"
       "3\xC2\xA5",
       "a3", false},                                     // A座3楼
      {"IBM\xBA\xCF\xCD\xAC", "ibmht", true},            // IBM合同
      {"IBM\xBA\xCF\xCD\xAC", "IBMhetong", true},        // IBM合同
      {"IBM\xBA\xCF\xCD\xAC", "ht", true},               // IBM合同
      {"IBM\xBA\xCF\xCD\xAC", "bmh", true},              // IBM合同
      {"IBM\xBA\xCF\xCD\xAC", "ibh", false},             // IBM合同
      {"wang\xCD\xF5", "wangwang", true},                // wang王
      {"wang\xCD\xF5", "ww", false},                     // wang王
      {"wang\xCD\xF5", "wangw", true},                   // wang王
      {"\xD5\xC5 \xC8\xFD", "zs", false},                // 张 三
      {"\xD5\xC5 \xC8\xFD", "s", true},                  // 张 三
      {"\xD5\xC5-\xC8\xFD", "zhangsan", false},          // 张-三
      {"\xD5\xC5\xC8\xFD", "ang", false},                // 张三
      {"\xD5\xC5\xC8\xFD", "an", false},                 // 张三
      {"abc", "x", false},                               // abc
      {"abc", "abc", true},                              // abc
      {"abc", "bc", true},                               // abc
      {"abc", "ac", false},                              // abc
      {"", "a", false},                                  //
      {"\xD2\xF8\xD0\xD0\xBF\xA8", "yhk", true},         // 银行卡
      {"\xD2\xF8\xD0\xD0\xBF\xA8", "yxk", true},         // 银行卡
      {"\xD2\xF8\xD0\xD0\xBF\xA8", "yinhangka", true},   // 银行卡
      {"\xD2\xF8\xD0\xD0\xBF\xA8", "yinxingqia", true},  // 银行卡
      {"\xD6\xD8\xC7\xEC", "cq", true},                  // 重庆
      {"\xD6\xD8\xC7\xEC", "zq", true},                  // 重庆
      {"\xD6\xD8\xC7\xEC", "chongqing", true},           // 重庆
      {"\xD6\xD8\xC7\xEC", "zhongqing", true},           // 重庆
      {"\xD5\xC5\xC8\xFD", "z s", false},                // 张三
      {"\xD5\xC5\xC8\xFD", "z1", false},                 // 张三
      {"\xD5\xC5\xC8\xFD", "张", false},                 // 张三
      {"A\xD7\xF9"
       "3\xC2\xA5",
       "az", true},  // A座3楼
      {"A\xD7\xF9"
       "3\xC2\xA5",
       "zuo", true},  // A座3楼
      {"A\xD7\xF9"
       "3\xC2\xA5",
       "lou", true},  // A座3楼
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesPinyin(c.name, c.query), c.matches) << c.query << " over " << c.name;
  }
}

// The generated table against lines of the Unicode Han database (Unihan_Readings.txt):
//   U+66FE  kMandarin  céng;  kHanyuPinyin  21521.030:zēng,céng;  kTGHZ2013  033.120:céng 461.030:zēng
//   U+5355  kMandarin  dān;   kTGHZ2013  036.140:chán 064.090:dān 325.010:shàn
//   U+7EFF  kMandarin  lǜ;    kTGHZ2013  305.010:lù 310.040:lǜ
//   U+5F20  kMandarin  zhāng
// Each reading once, without tones, ü written v, kMandarin's first.
TEST(Pinyin, TheTableHoldsEveryReadingOfTheSource) {
  using Readings = std::vector<std::string_view>;
  EXPECT_EQ(PinyinReadings(0xD4, 0xF8), (Readings{"ceng", "zeng"}));         // 曾
  EXPECT_EQ(PinyinReadings(0xB5, 0xA5), (Readings{"dan", "chan", "shan"}));  // 单
  EXPECT_EQ(PinyinReadings(0xC2, 0xCC), (Readings{"lv", "lu"}));             // 绿
  EXPECT_EQ(PinyinReadings(0xD5, 0xC5), (Readings{"zhang"}));                // 张
  // Codes that are no character, or no Chinese character.
  EXPECT_TRUE(PinyinReadings(0x81, 0x7F).empty());
  EXPECT_TRUE(PinyinReadings(0xA1, 0xA1).empty());  // the ideographic space
  EXPECT_TRUE(PinyinReadings(0x41, 0x42).empty());
}

TEST(Pinyin, OnlyAsciiLettersArePinyinQueries) {
  EXPECT_TRUE(IsPinyinQuery("zS"));
  for (const char* text : {"", "z1", "z s", "\xD5\xC5", "-"}) EXPECT_FALSE(IsPinyinQuery(text)) << text;
}

}  // namespace
}  // namespace folvane
