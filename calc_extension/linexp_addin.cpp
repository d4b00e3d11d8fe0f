// The Calc add-in: LinExpT50 as a worksheet function of LibreOffice Calc,
// computed by the module's own search in its own arithmetic. Calc finds the
// function through css.sheet.XAddIn and calls linExpT50 by name through its
// interface. Calc names the function in files, and looks a stored name up,
// as the service name and the method, "_xll.linExpT50" in capitals: Excel's
// spelling of an add-in's call in an .xlsx, so Calc binds the calls that
// Excel stored.
// The compatibility name is what Calc writes for the call in Excel's files:
// LibreOffice 7.4 in an .xls only, later ones in an .xlsx too, so it is
// Excel's .xlsx form, _xll.LinExpT50, which every version binds.
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/lang/XServiceName.hpp>
#include <com/sun/star/sheet/XAddIn.hpp>
#include <com/sun/star/sheet/XCompatibilityNames.hpp>
#include <cppuhelper/factory.hxx>
#include <cppuhelper/implbase5.hxx>
#include <cppuhelper/implementationentry.hxx>
#include <cppuhelper/supportsservice.hxx>
#include <org/kqa/tessarolind/XLinExpT50.hpp>

#include "model/linexp.h"
#include "calc_extension/wizard_texts.h"
#include "registration_texts.h"

namespace {

namespace css = com::sun::star;
using css::uno::Reference;
using css::uno::Sequence;
using rtl::OUString;

// Calc knows a fixed set of categories; add-in functions go into this one.
constexpr char kCalcCategory[] = "Add-In";
// The method of XLinExpT50: Calc's programmatic name of the function.
constexpr char kMethodName[] = "linExpT50";
constexpr int kArgumentCount = sizeof kArgumentNames / sizeof kArgumentNames[0];
static_assert(sizeof kWizardArgumentHelp / sizeof kWizardArgumentHelp[0] == kArgumentCount,
              "one help text for each argument");

OUString Ascii(const char* text) { return OUString::createFromAscii(text); }

OUString ImplementationName() { return Ascii(KQA_ADDIN_IMPLEMENTATION); }

Sequence<OUString> ServiceNames() {
  const OUString names[] = {Ascii("com.sun.star.sheet.AddIn"), Ascii(KQA_ADDIN_IMPLEMENTATION),
                            Ascii(KQA_ADDIN_SERVICE)};
  return Sequence<OUString>(names, 3);
}

bool IsOurFunction(const OUString& programmatic) { return programmatic.equalsAscii(kMethodName); }

class LinExpAddIn
    : public cppu::WeakImplHelper5<org::kqa::tessarolind::XLinExpT50, css::sheet::XAddIn,
                                  css::sheet::XCompatibilityNames, css::lang::XServiceName,
                                  css::lang::XServiceInfo> {
 public:
  // XLinExpT50: the worksheet function.
  double SAL_CALL linExpT50(double kappa, double tempt) override { return LinExpT50(kappa, tempt); }

  // XAddIn: the function's names, in every language those of the
  // registration, and the wizard's help.
  OUString SAL_CALL getProgrammaticFuntionName(const OUString& display) override {
    return display.equalsIgnoreAsciiCaseAscii(kFunctionName) ? Ascii(kMethodName) : OUString();
  }
  OUString SAL_CALL getDisplayFunctionName(const OUString& programmatic) override {
    return IsOurFunction(programmatic) ? Ascii(kFunctionName) : OUString();
  }
  OUString SAL_CALL getFunctionDescription(const OUString& programmatic) override {
    return IsOurFunction(programmatic) ? Ascii(kWizardFunctionHelp) : OUString();
  }
  OUString SAL_CALL getDisplayArgumentName(const OUString& programmatic, sal_Int32 argument) override {
    return IsOurFunction(programmatic) && argument >= 0 && argument < kArgumentCount
               ? Ascii(kArgumentNames[argument])
               : OUString();
  }
  OUString SAL_CALL getArgumentDescription(const OUString& programmatic, sal_Int32 argument) override {
    return IsOurFunction(programmatic) && argument >= 0 && argument < kArgumentCount
               ? Ascii(kWizardArgumentHelp[argument])
               : OUString();
  }
  OUString SAL_CALL getProgrammaticCategoryName(const OUString& programmatic) override {
    return IsOurFunction(programmatic) ? Ascii(kCalcCategory) : OUString();
  }
  OUString SAL_CALL getDisplayCategoryName(const OUString& programmatic) override {
    return getProgrammaticCategoryName(programmatic);
  }

  // XLocalizable: one set of texts, whatever the locale.
  void SAL_CALL setLocale(const css::lang::Locale& locale) override { locale_ = locale; }
  css::lang::Locale SAL_CALL getLocale() override { return locale_; }

  // XCompatibilityNames: the name in Excel's files, looked up for English.
  Sequence<css::sheet::LocalizedName> SAL_CALL getCompatibilityNames(const OUString& programmatic) override {
    if (!IsOurFunction(programmatic)) return {};
    const css::lang::Locale english(Ascii("en"), Ascii("US"), OUString());
    const css::sheet::LocalizedName excel(english, Ascii(KQA_ADDIN_SERVICE ".") + Ascii(kFunctionName));
    return Sequence<css::sheet::LocalizedName>(&excel, 1);
  }

  // XServiceName, XServiceInfo.
  OUString SAL_CALL getServiceName() override { return Ascii(KQA_ADDIN_SERVICE); }
  OUString SAL_CALL getImplementationName() override { return ImplementationName(); }
  sal_Bool SAL_CALL supportsService(const OUString& name) override {
    return cppu::supportsService(this, name);
  }
  Sequence<OUString> SAL_CALL getSupportedServiceNames() override { return ServiceNames(); }

 private:
  css::lang::Locale locale_;
};

Reference<css::uno::XInterface> SAL_CALL CreateAddIn(const Reference<css::uno::XComponentContext>&) {
  return static_cast<cppu::OWeakObject*>(new LinExpAddIn);
}

const cppu::ImplementationEntry kEntries[] = {
    {CreateAddIn, ImplementationName, ServiceNames, cppu::createSingleComponentFactory, nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

}  // namespace

extern "C" SAL_DLLPUBLIC_EXPORT void* SAL_CALL component_getFactory(const char* implementation,
                                                                    void* service_manager,
                                                                    void* registry_key) {
  return cppu::component_getFactoryHelper(implementation, service_manager, registry_key, kEntries);
}
