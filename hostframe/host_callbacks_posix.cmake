# Natively the callbacks come from the substitute host's shared library.
add_library(kqa_host_callbacks INTERFACE)
target_link_libraries(kqa_host_callbacks INTERFACE XLCall32)
