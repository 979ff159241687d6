#include "system/win32/com.h"

#include <windows.h>

#include <objbase.h>
#include <wbemidl.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>

namespace folvane {
namespace {

// An object that counts the references taken on it and answers only for IUnknown.
class Counted final : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** into) override {
    if (!IsEqualIID(id, IID_IUnknown)) {
      *into = nullptr;
      return E_NOINTERFACE;
    }
    *into = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }

  // Hands a new reference to the pointer, as a creating call does.
  void FillInto(ComPtr<IUnknown>& pointer) { ASSERT_EQ(QueryInterface(IID_IUnknown, pointer.outVoid()), S_OK); }

  ULONG references = 0;
};

TEST(ComPtr, ReleasesEachReferenceItTookOnce) {
  Counted first;
  Counted second;
  {
    ComPtr<IUnknown> pointer;
    EXPECT_FALSE(pointer);
    first.FillInto(pointer);
    EXPECT_TRUE(pointer);
    EXPECT_EQ(pointer.get(), &first);
    EXPECT_EQ(first.references, 1u);

    // Filled again, it lets go of the object it held.
    second.FillInto(pointer);
    EXPECT_EQ(first.references, 0u);
    EXPECT_EQ(second.references, 1u);
  }
  EXPECT_EQ(second.references, 0u);

  ComPtr<IUnknown> pointer;
  first.FillInto(pointer);
  pointer.Reset();
  pointer.Reset();
  EXPECT_FALSE(pointer);
  EXPECT_EQ(first.references, 0u);
}

TEST(ComPtr, MovingHandsOverTheReference) {
  Counted first;
  Counted second;
  ComPtr<IUnknown> from;
  first.FillInto(from);
  ComPtr<IUnknown> to(std::move(from));
  EXPECT_FALSE(from);
  EXPECT_EQ(to.get(), &first);
  EXPECT_EQ(first.references, 1u);

  // Moved over a pointer that holds another object, it releases that one.
  ComPtr<IUnknown> other;
  second.FillInto(other);
  to = std::move(other);
  EXPECT_EQ(first.references, 0u);
  EXPECT_EQ(to.get(), &second);
  EXPECT_EQ(second.references, 1u);
  to = ComPtr<IUnknown>();
  EXPECT_EQ(second.references, 0u);
}

TEST(ComPtr, QueryInterfaceGivesAReferenceOfItsOwnOrNothing) {
  Counted object;
  ComPtr<IUnknown> pointer;
  object.FillInto(pointer);
  {
    ComPtr<IUnknown> same;
    EXPECT_EQ(pointer.QueryInterface(IID_IUnknown, same), S_OK);
    EXPECT_EQ(same.get(), &object);
    EXPECT_EQ(object.references, 2u);
  }
  EXPECT_EQ(object.references, 1u);

  // A refused interface leaves the target empty, also one that held an object before.
  Counted held;
  ComPtr<IUnknown> target;
  held.FillInto(target);
  EXPECT_EQ(pointer.QueryInterface(IID_IPersistFile, target), E_NOINTERFACE);
  EXPECT_FALSE(target);
  EXPECT_EQ(held.references, 0u);
  EXPECT_EQ(object.references, 1u);

  ComPtr<IUnknown> empty;
  held.FillInto(target);
  EXPECT_EQ(empty.QueryInterface(IID_IUnknown, target), E_POINTER);
  EXPECT_FALSE(target);
  EXPECT_EQ(held.references, 0u);
}

// The apartment the calling thread is in, or none. The process's first single-threaded
// apartment is its main one; here it counts as any other.
std::optional<APTTYPE> CurrentApartment() {
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  if (FAILED(CoGetApartmentType(&type, &qualifier))) return std::nullopt;
  return type == APTTYPE_MAINSTA ? APTTYPE_STA : type;
}

// Each case runs on a fresh thread, which starts outside COM.
void OnFreshThread(const std::function<void()>& body) {
  std::thread thread(body);
  thread.join();
}

struct ThreadingCase {
  ComThreading threading;
  APTTYPE apartment;
};

constexpr ThreadingCase kThreadingCases[] = {
    {ComThreading::SingleThreaded, APTTYPE_STA},
    {ComThreading::MultiThreaded, APTTYPE_MTA},
};

TEST(ComApartment, EntersForTheScopeAndLeavesAfterIt) {
  for (const ThreadingCase& threadingCase : kThreadingCases) {
    SCOPED_TRACE(static_cast<int>(threadingCase.apartment));
    OnFreshThread([&] {
      ASSERT_EQ(CurrentApartment(), std::nullopt);
      {
        ComApartment outer(threadingCase.threading);
        EXPECT_EQ(outer.Result(), S_OK);
        EXPECT_TRUE(outer.Entered());
        EXPECT_FALSE(outer.InOtherModel());
        EXPECT_EQ(CurrentApartment(), threadingCase.apartment);
        {
          // A nested scope of the same model counts an entry of its own.
          ComApartment inner(threadingCase.threading);
          EXPECT_EQ(inner.Result(), S_FALSE);
          EXPECT_TRUE(inner.Entered());
        }
        // The outer scope's entry still holds.
        EXPECT_EQ(CurrentApartment(), threadingCase.apartment);

        // A real object, made and queried through the pointer, inside the apartment.
        ComPtr<IWbemLocator> locator;
        ASSERT_EQ(locator.CreateInstance(CLSID_WbemLocator, IID_IWbemLocator), S_OK);
        ComPtr<IUnknown> unknown;
        EXPECT_EQ(locator.QueryInterface(IID_IUnknown, unknown), S_OK);
        EXPECT_TRUE(unknown);
      }
      EXPECT_EQ(CurrentApartment(), std::nullopt);
    });
  }
}

// A thread that its caller put into the other model keeps that apartment: the scope
// neither enters nor leaves it, and COM still works there meanwhile.
TEST(ComApartment, LeavesTheOtherModelOfTheThreadAsItWas) {
  struct OtherModelCase {
    DWORD callersModel;
    APTTYPE callersApartment;
    ComThreading asked;
  };
  const OtherModelCase cases[] = {
      {COINIT_APARTMENTTHREADED, APTTYPE_STA, ComThreading::MultiThreaded},
      {COINIT_MULTITHREADED, APTTYPE_MTA, ComThreading::SingleThreaded},
  };
  for (const OtherModelCase& otherCase : cases) {
    SCOPED_TRACE(static_cast<int>(otherCase.callersApartment));
    OnFreshThread([&] {
      ASSERT_EQ(CoInitializeEx(nullptr, otherCase.callersModel), S_OK);
      {
        ComApartment apartment(otherCase.asked);
        EXPECT_EQ(apartment.Result(), RPC_E_CHANGED_MODE);
        EXPECT_FALSE(apartment.Entered());
        EXPECT_TRUE(apartment.InOtherModel());
        EXPECT_TRUE(apartment.Usable());
        ComPtr<IWbemLocator> locator;
        EXPECT_EQ(locator.CreateInstance(CLSID_WbemLocator, IID_IWbemLocator), S_OK);
      }
      EXPECT_EQ(CurrentApartment(), otherCase.callersApartment);
      CoUninitialize();
      EXPECT_EQ(CurrentApartment(), std::nullopt);
    });
  }
}

}  // namespace
}  // namespace folvane
